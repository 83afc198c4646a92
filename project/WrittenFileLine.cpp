/*
 * Builds one line saying where a FileReplacer wrote, then logs it on RES, as a failure when the
 * write is unconfirmed.
 */
#include "project/WrittenFileLine.h"

#include "app/LogChannel.h"

void logWrittenFile(const FileReplacer::Outcome& outcome, bool plain)
{
    std::string where = "\"" + outcome.target.string() + "\"";
    if (outcome.file != outcome.target)
        where += " through the link to \"" + outcome.file.string() + "\"";
    if (!outcome.backup.empty())
        where += ", previous as \"" + outcome.backup.string() + "\"";
    if (!outcome.notKept.empty())
        where += "; " + outcome.notKept;
    // An unconfirmed write is logged even when plain is false; a lost owner or group forces a
    // SAVED line.
    if (!outcome.unconfirmed.empty())
        VELMO_LOG_FAILURE("RES", "SAVE UNCONFIRMED: " << where << "; " << outcome.unconfirmed);
    else if (plain || !outcome.notKept.empty())
        VELMO_LOG("RES", "SAVED: " << where);
}
