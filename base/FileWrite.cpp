/*
 * Replaces a file by writing a temporary sibling made by mkstemp, giving it the target's
 * permissions, syncing and closing it, then renaming it over the target; any failure unlinks the
 * temporary file, and the target is untouched because the rename comes last. A test hook, kept in
 * a function-local static, is consulted through Faulted before each step and can fail that step as
 * a full disk would.
 */
#include "base/FileWrite.h"

#include "base/AppPaths.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace tvx {

namespace {

TWriteFaultHook& FaultHook() {
    static TWriteFaultHook hook;
    return hook;
}

// True when the test's hook fails this step; errno then reads as a full disk.
bool Faulted(TWriteStep step) {
    const TWriteFaultHook& hook = FaultHook();
    if (!hook || !hook(step)) return false;
    errno = ENOSPC;
    return true;
}

} // namespace

void SetWriteFaultHook(TWriteFaultHook hook) { FaultHook() = std::move(hook); }

bool WriteFileReplacing(const std::string& path, std::span<const std::string_view> pieces,
                        const std::function<void(std::size_t piece)>& afterPiece, TWriteFailure* failure) {
    namespace fs = std::filesystem;
    const auto fail = [&](TWriteStep step, const std::string& why) {
        // Records the step and reason only when the caller asked for them, and always returns
        // false.
        if (failure) *failure = {step, why};
        return false;
    };
    // Must be called right after the failing call, before anything else can change errno.
    const auto reason = [](const char* what) { return std::string(what) + ": " + std::strerror(errno); };
    std::error_code ec;
    fs::path target = path;
    // The link is resolved so that the rename replaces the file it names, not the link itself;
    // canonical fails on a dangling link.
    if (fs::is_symlink(target, ec)) {
        const auto resolved = fs::canonical(target, ec);
        if (ec) return fail(TWriteStep::Inspect, "dangling link: " + path);
        target = resolved;
    }
    if (Faulted(TWriteStep::Inspect)) return fail(TWriteStep::Inspect, reason("cannot inspect"));
    mode_t mode = 0644;
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) return fail(TWriteStep::Inspect, "not a regular file: " + target.string());
        if (!IsWritablePath(target)) return fail(TWriteStep::Inspect, "read-only file: " + target.string());
        // An existing file passes on all its mode bits, the special ones included (07777).
        mode = st.st_mode & 07777;
    } else if (errno != ENOENT) {
        return fail(TWriteStep::Inspect, reason("cannot inspect"));
    } else {
        // The umask can only be read by setting it, so it is put back at once; with umask 022 a
        // new file gets 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    // A bare file name lives in the current folder.
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    if (!IsWritablePath(folder)) return fail(TWriteStep::Inspect, "folder not writable: " + folder.string());

    // mkstemp replaces the XXXXXX in place, so temp then names the real file for the rename and
    // the unlink.
    std::string temp = (folder / (target.filename().string() + ".XXXXXX")).string();
    const int fd = Faulted(TWriteStep::Create) ? -1 : ::mkstemp(temp.data());
    if (fd < 0) return fail(TWriteStep::Create, reason("cannot create temporary file"));
    TWriteFailure failed;
    bool ok = true;
    for (std::size_t i = 0; ok && i < pieces.size(); ++i) {
        const char* data = pieces[i].data();
        std::size_t left = pieces[i].size();
        while (ok && left > 0) {
            const ssize_t n = Faulted(TWriteStep::Write) ? -1 : ::write(fd, data, left);
            // A write interrupted by a signal is retried.
            if (n < 0 && errno == EINTR) continue;
            // A write of zero bytes also fails, so the loop cannot spin without progress.
            if (n <= 0) {
                ok = false;
                failed = {TWriteStep::Write, reason("write failed")};
                break;
            }
            data += n;
            left -= static_cast<std::size_t>(n);
        }
        // The progress callback runs only once a piece is completely written.
        if (ok && afterPiece) afterPiece(i);
    }
    // mkstemp creates the file with mode 0600, so the intended mode must be set explicitly.
    if (ok && (Faulted(TWriteStep::Permissions) || ::fchmod(fd, mode) != 0)) {
        ok = false;
        failed = {TWriteStep::Permissions, reason("cannot set permissions")};
    }
    if (ok && (Faulted(TWriteStep::Sync) || ::fsync(fd) != 0)) {
        ok = false;
        failed = {TWriteStep::Sync, reason("sync failed")};
    }
    const bool closeFaulted = ok && Faulted(TWriteStep::Close);
    // The descriptor is closed on every path; a close error is recorded only when nothing failed
    // before, so the first failure's reason is kept.
    if ((::close(fd) != 0 || closeFaulted) && ok) {
        ok = false;
        failed = {TWriteStep::Close, reason("close failed")};
    }
    if (ok && (Faulted(TWriteStep::Rename) || ::rename(temp.c_str(), target.c_str()) != 0)) {
        ok = false;
        failed = {TWriteStep::Rename, reason("rename failed")};
    }
    // On any failure the temporary file goes and the target stays as it was.
    if (!ok) {
        ::unlink(temp.c_str());
        return fail(failed.step, failed.why);
    }
    return true;
}

} // namespace tvx
