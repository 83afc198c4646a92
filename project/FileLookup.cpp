/*
 * Resolves a path one part at a time with openat, O_PATH and O_NOFOLLOW, keeping the current
 * folder open in folder_ and its path in folderPath_. walk pops parts from a queue, and follow
 * puts each link's target parts in front of them, restarting at the root for an absolute target.
 * Each folder or file reached goes through reached, which pops the links whose target parts are
 * used up and checks the held ones. A held link whose target ended at a folder on the way becomes
 * a steering, which steeredTo applies to every later folder and to the final file. Every refusal
 * goes through fail, which records why and closes both descriptors.
 */
#include "project/FileLookup.h"

#include "project/PathText.h"
#include "project/UserNames.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>

#include <cerrno>
#include <climits>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = boost::filesystem;

namespace {

//! Links followed in one lookup, as the kernel bounds it.
constexpr int linkHopLimit = 40;

// Drops the root, so "/a/b" and "a/b" both give {"a", "b"}, while "/" gives no parts and its walk
// ends in "no such folder".
std::deque<std::string> partsOf(const fs::path& path)
{
    std::deque<std::string> parts;
    for (const fs::path& part : path.relative_path())
        parts.push_back(part.string());
    return parts;
}

std::string quoted(const fs::path& path) { return "\"" + path.string() + "\""; }

//! The folder a ".." in folder leads to ("/.." is "/").
fs::path up(const fs::path& folder) { return folder.has_relative_path() ? folder.parent_path() : folder; }

//! Why a link owned by owner, in the folder open at folder, is not followed; "" when it is.
std::string whyNotFollowed(int folder, uid_t owner, const fs::path& link)
{
    struct stat status;
    if (::fstat(folder, &status) != 0)
        return std::strerror(errno);
    // In a folder others may not write, every link is followed; in one everyone may write, only
    // the effective user's links or the folder owner's are followed.
    if ((status.st_mode & S_IWOTH) == 0 || owner == ::geteuid() || owner == status.st_uid)
        return {};
    return "the symbolic link " + quoted(link) + " is not followed: it belongs to " + userName(owner) +
           ", in a folder everyone may write, where only your own links and those of its owner " +
           userName(status.st_uid) + " are followed";
}

//! Why another user's link is not followed to what belongs to someone else.
std::string notTheirs(uid_t owner, const fs::path& link, const std::string& leadsTo, uid_t whose)
{
    return "the symbolic link " + quoted(link) + " is not followed: it belongs to " + userName(owner) + " and " +
           leadsTo + ", which belongs to " + userName(whose) + "; another user's links are followed only to what "
           "they own";
}

} // namespace

FileLookup::FileLookup(const Path& given)
{
    const Path path = systemSpelling(given);
    if (path.empty()) {
        fail("no such folder");
        return;
    }
    boost::system::error_code error;
    // When the current folder cannot be read, the walk starts at "." and every path it reports
    // stays relative.
    const Path start = path.is_absolute() ? Path("/") : fs::current_path(error);
    if (startAt(error ? Path(".") : start))
        walk(partsOf(path));
}

bool FileLookup::startAt(const Path& folder)
{
    // O_PATH opens the folder for lookups only, so no read permission on it is needed.
    folder_.reset(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    folderPath_ = folder;
    return folder_.isOpen() || fail(std::strerror(errno));
}

bool FileLookup::fail(const std::string& why)
{
    failure_ = why;
    folder_.reset();
    file_.reset();
    return false;
}

bool FileLookup::walk(std::deque<std::string> parts)
{
    while (!parts.empty()) {
        const std::string part = parts.front();
        parts.pop_front();
        const bool last = parts.empty();
        // A "." in the middle counts as reaching the current folder, so finished links and
        // steerings are still checked; a last "." is opened and taken as the file.
        if (part == "." && !last) {
            if (!reachedFolder(parts.size()))
                return false;
            continue;
        }
        Descriptor entry(::openat(folder_.get(), part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        struct stat status;
        if (!entry.isOpen() || ::fstat(entry.get(), &status) != 0) {
            if (last && errno == ENOENT) { // not made yet
                name_ = part;
                return reachedFolder(0);
            }
            return fail(errno == ENOENT || errno == ENOTDIR ? "no such folder" : std::strerror(errno));
        }
        // The folder a ".." leads to is checked against the steerings before it is entered, as a
        // folder entered by name is checked in reached.
        if (part == ".." && !steeredTo(status, "a \"..\" after it leads to " + quoted(up(folderPath_)), parts.size()))
            return false;
        if (S_ISLNK(status.st_mode)) {
            // This stays set once true. A link sets it when it is the last part left, and that
            // includes a link that ends another link's target.
            throughLink_ = throughLink_ || last;
            // A target with no parts of its own (an absolute "/") ends at the folder now open, so
            // its link is checked here with an unchanged count of parts left.
            if (!follow(entry, status.st_uid, folderPath_ / part, parts) || !reachedFolder(parts.size()))
                return false;
        } else if (last) {
            name_ = part;
            file_ = std::move(entry);
            return reached(status, quoted(folderPath_ / part), 0);
        } else if (!S_ISDIR(status.st_mode)) {
            return fail("no such folder");
        } else {
            folder_ = std::move(entry);
            folderPath_ = part != ".." ? folderPath_ / part : up(folderPath_);
            if (!reached(status, quoted(folderPath_), parts.size()))
                return false;
        }
    }
    // Reached when the parts run out while on a folder, as for "/" or for a last link to "/".
    return fail("no such folder");
}

bool FileLookup::reachedFolder(std::size_t partsLeft)
{
    struct stat status;
    if (::fstat(folder_.get(), &status) != 0)
        return fail(std::strerror(errno));
    return reached(status, partsLeft == 0 ? "a new file in " + quoted(folderPath_) : quoted(folderPath_), partsLeft);
}

bool FileLookup::reached(const struct stat& status, const std::string& what, std::size_t partsLeft)
{
    // A link pushed with this count of parts left has had its whole target consumed. Links nest,
    // so such links sit at the back.
    for (; !links_.empty() && links_.back().partsLeft == partsLeft; links_.pop_back()) {
        const FollowedLink& link = links_.back();
        if (!link.held)
            continue;
        if (!mayBeOwners(link.owner, status, partsLeft))
            return fail(notTheirs(link.owner, link.link, "leads to " + what, status.st_uid));
        if (partsLeft > 0)
            steerings_.push_back({link.owner, link.link, links_.size() - 1});
    }
    // What a finished link led to governs the rest of the path it stood in.
    for (Steering& steering : steerings_)
        steering.depth = std::min(steering.depth, links_.size());
    return steeredTo(status, "the path after it leads to " + what, partsLeft);
}

bool FileLookup::steeredTo(const struct stat& status, const std::string& leadsTo, std::size_t partsLeft)
{
    for (const Steering& steering : steerings_)
        if (steering.depth == links_.size() && !mayBeOwners(steering.owner, status, partsLeft))
            return fail(notTheirs(steering.owner, steering.link, leadsTo, status.st_uid));
    return true;
}

bool FileLookup::mayBeOwners(uid_t owner, const struct stat& status, std::size_t partsLeft) const
{
    if (status.st_uid == owner)
        return true;
    // The one exception is the path's last part: a regular file the effective user owns, lying in
    // a folder that owner owns.
    if (partsLeft > 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid())
        return false;
    struct stat folder;
    return ::fstat(folder_.get(), &folder) == 0 && folder.st_uid == owner;
}

bool FileLookup::follow(const Descriptor& link, uid_t owner, const Path& linkPath, std::deque<std::string>& parts)
{
    const std::string refused = whyNotFollowed(folder_.get(), owner, linkPath);
    if (!refused.empty())
        return fail(refused);
    // The 41st link followed in one lookup fails, which also stops a chain that loops.
    if (++hops_ > linkHopLimit)
        return fail("its symbolic links go round");
    // Links of root or of the user are recorded unheld, so reached pops them without a check.
    links_.push_back({owner, parts.size(), linkPath, owner != 0 && owner != ::geteuid()});
    char target[PATH_MAX];
    // An empty name reads the link open at this descriptor itself, not whatever holds its name
    // now.
    const ssize_t size = ::readlinkat(link.get(), "", target, sizeof target);
    if (size < 0)
        return fail(std::strerror(errno));
    // A target that fills the whole buffer may have been cut short, so it is refused.
    if (size == 0 || static_cast<std::size_t>(size) == sizeof target)
        return fail(size == 0 ? "no such folder" : std::strerror(ENAMETOOLONG));
    const Path next = systemSpelling(std::string(target, static_cast<std::size_t>(size)));
    const std::deque<std::string> nextParts = partsOf(next);
    parts.insert(parts.begin(), nextParts.begin(), nextParts.end());
    // A relative target continues from the folder that holds the link, which is still open.
    return !next.is_absolute() || startAt("/");
}
