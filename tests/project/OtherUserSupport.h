#pragma once

// Part of a test run by another user (nobody, uid and gid 65534, or a second
// one, uid and gid 65533) in a forked child process. Only root can become
// another user: elsewhere such tests are skipped and say why.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <string>

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

constexpr uid_t otherUser = 65534;
constexpr gid_t otherGroup = 65534;
//! A second other user, with no name on most systems ("user 65533").
constexpr uid_t secondUser = 65533;
constexpr gid_t secondGroup = 65533;
//! Debian's group "users", whose members the tests make of other users.
constexpr gid_t usersGroup = 100;

//! "" when this process can act as another user, else why not.
inline std::string whyNoOtherUser()
{
    if (::geteuid() != 0)
        return "only root can act as another user; the tests run as uid " + std::to_string(::geteuid());
    return {};
}

//! Runs what in a forked child as user (group group, no other groups) and
//! answers the text it returned; false, with why in answer, when the child
//! could not become that user, threw or died. The child ends with _exit:
//! nothing of this process's own ending (test runner, sanitizers) runs twice.
inline bool runAsUser(uid_t user, gid_t group, const std::function<std::string()>& what, std::string& answer)
{
    const std::string who = "uid " + std::to_string(user);
    int ends[2];
    if (::pipe(ends) != 0) {
        answer = std::string("no pipe: ") + std::strerror(errno);
        return false;
    }
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        std::string result;
        int status = 0;
        if (::setgroups(0, nullptr) != 0 || ::setgid(group) != 0 || ::setuid(user) != 0) {
            result = "cannot become " + who + ": " + std::strerror(errno);
            status = 2;
        } else {
            try {
                result = what();
            } catch (const std::exception& error) {
                result = std::string("threw: ") + error.what();
                status = 3;
            }
        }
        for (std::size_t done = 0; done < result.size();) {
            const ssize_t n = ::write(ends[1], result.data() + done, result.size() - done);
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        ::_exit(status);
    }
    ::close(ends[1]);
    answer.clear();
    char buffer[4096];
    for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        answer.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(ends[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) {
        answer = "no child process";
        return false;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        answer = "the child as " + who + " failed: " + answer;
        return false;
    }
    return true;
}

//! Runs what as otherUser (nobody), as runAsUser does.
inline bool runAsOtherUser(const std::function<std::string()>& what, std::string& answer)
{
    return runAsUser(otherUser, otherGroup, what, answer);
}
