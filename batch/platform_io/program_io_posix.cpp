/*
 * Moves bytes in and out of the program through plain file descriptors and turns a failing errno
 * into a short reason. A results file starts in OpenOutput, which creates a temporary file beside
 * the target, is filled by WriteOutput and ends in exactly one of KeepOutput or DiscardOutput,
 * since both close the descriptor. The signal handler shares two things with the rest: the
 * interrupt count, which also stops OpenInput from retrying, and the pending temporary name, which
 * a second signal unlinks. There is room for one such name, so one output file may be open at a
 * time.
 */
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "batch/platform_io/program_io.h"

namespace {

std::string Reason(int error) {
  switch (error) {
    case ENOENT: return "no such file";
    case EACCES: return "permission denied";
    case EISDIR: return "a directory, not a file";
    case ENOSPC: return "no space left on the device";
    case EPIPE: return "the reading end is closed";
    case EBADF: return "the stream is closed";
    case EFBIG: return "the file has reached its size limit";
    case EROFS: return "a read-only file system";
    case ENOTDIR: return "a part of the path is not a directory";
    case ENAMETOOLONG: return "the name is too long";
    default: return strerror(error);
  }
}

// The pointer holds the descriptor's number, not an address, so a null handle is descriptor 0,
// standard input, and not a missing one.
int Descriptor(void* handle) { return static_cast<int>(reinterpret_cast<intptr_t>(handle)); }

// A write may take only part of the data: of 10 bytes it may take 4, and the next round starts at
// data + 4 with 6 left. On failure *written keeps the count that did go out.
bool WriteAll(int fd, const char* data, size_t size, size_t* written, std::string* reason) {
  *written = 0;
  while (*written < size) {
    const ssize_t n = write(fd, data + *written, size - *written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {  // a non-blocking output: wait for it
      struct pollfd ready = {fd, POLLOUT, 0};
      if (poll(&ready, 1, -1) >= 0 || errno == EINTR) continue;
    }
    // A return of 0 sets no errno, so it is reported as EIO; going round again could loop for
    // ever.
    if (n <= 0) {
      *reason = Reason(n < 0 ? errno : EIO);
      return false;
    }
    *written += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

void PrepareStandardStreams() { signal(SIGPIPE, SIG_IGN); }

namespace {

void (*on_interrupt)(int status);
volatile sig_atomic_t interrupts = 0;
// The open output file's temporary name, for a second signal to remove.
char pending_temporary[PATH_MAX + 64];
volatile sig_atomic_t temporary_pending = 0;

void Interrupted(int signal_number) {
  if (++interrupts == 1) {
    on_interrupt(128 + signal_number);
    return;
  }
  if (temporary_pending) unlink(pending_temporary);
  signal(signal_number, SIG_DFL);  // the second one: the default, an end at once
  // The signal is still blocked while this handler runs, so it is delivered on return and then
  // ends the program by its default action.
  raise(signal_number);
}

}  // namespace

void CatchInterrupts(void (*interrupted)(int status)) {
  on_interrupt = interrupted;
  // sa_flags stays 0, without SA_RESTART, so a blocked open comes back with EINTR; OpenInput needs
  // that to notice Ctrl-C while it waits for a pipe's writer.
  struct sigaction action = {};
  action.sa_handler = Interrupted;
  sigemptyset(&action.sa_mask);
  sigaddset(&action.sa_mask, SIGINT);
  sigaddset(&action.sa_mask, SIGTERM);
  for (int signal_number : {SIGINT, SIGTERM}) {
    struct sigaction old;
    // One ignored already stays so (a background job's SIGINT, nohup).
    if (sigaction(signal_number, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    sigaction(signal_number, &action, nullptr);
  }
}

std::vector<std::string> ProgramArguments(int argc, char** argv) { return {argv, argv + argc}; }

bool OpenInput(const std::string& name, InputFile* file, std::string* reason) {
  int fd = 0;
  if (name != "-") {
    do fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR && interrupts == 0);
    // Ctrl-C while a named pipe waits for its writer: opened without the
    // wait, so that the run ends as interrupted, as at any other moment.
    if (fd < 0 && errno == EINTR) fd = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
      *reason = Reason(errno);
      return false;
    }
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    *reason = fd == 0 ? "standard input is closed" : Reason(errno);
    if (fd != 0) close(fd);
    return false;
  }
  // Opening a directory for reading succeeds on POSIX, so it is refused here by its type. Standard
  // input is exempt from the device check, which lets a terminal be read.
  const char* refusal = nullptr;
  if (S_ISDIR(st.st_mode)) refusal = "a directory, not a file";
  else if (fd != 0 && !S_ISREG(st.st_mode) && !S_ISFIFO(st.st_mode)) refusal = "a device, not a file";
  if (refusal) {
    *reason = refusal;
    if (fd != 0) close(fd);
    return false;
  }
  file->handle = reinterpret_cast<void*>(static_cast<intptr_t>(fd));
  file->standardInput = fd == 0;
  return true;
}

long long ReadInput(void* handle, char* buffer, size_t size, std::string* reason) {
  for (;;) {
    const ssize_t n = read(Descriptor(handle), buffer, size);
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {  // a non-blocking input: wait for it
      struct pollfd ready = {Descriptor(handle), POLLIN, 0};
      if (poll(&ready, 1, -1) >= 0 || errno == EINTR) continue;
    }
    *reason = Reason(errno);
    return -1;
  }
}

long long InputSize(const InputFile* file) {
  struct stat st;
  if (fstat(Descriptor(file->handle), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return st.st_size;
}

void CloseInput(InputFile* file) {
  if (!file->standardInput) close(Descriptor(file->handle));
}

bool WriteStandardOutput(void*, const char* data, size_t size, size_t* written, std::string* reason) {
  return WriteAll(1, data, size, written, reason);
}

void TakeBackStandardOutput(void*, size_t bytes) {
  struct stat st;
  if (fstat(1, &st) != 0 || !S_ISREG(st.st_mode)) return;
  // Counts back from the current position, not from the file's end. At position 1000 with 200
  // bytes to take back, the file is cut to 800 and the position moved there too; ftruncate alone
  // leaves it at 1000, and the next write would leave a gap of zeros. If bytes exceeds the
  // position, nothing changes.
  const off_t end = lseek(1, 0, SEEK_CUR);
  if (end >= static_cast<off_t>(bytes) && ftruncate(1, end - static_cast<off_t>(bytes)) == 0)
    lseek(1, end - static_cast<off_t>(bytes), SEEK_SET);
}

bool WriteStandardError(void*, const char* data, size_t size, size_t* written, std::string* reason) {
  return WriteAll(2, data, size, written, reason);
}

bool StandardErrorIsTerminal() { return isatty(2) == 1; }
bool StandardOutputIsTerminal() { return isatty(1) == 1; }

int StandardErrorColumns() {
  struct winsize size;
  return ioctl(2, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

namespace {

std::string DirectoryOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// base.kqa_batch-PID.tmp, the base cut (at a character) so that the name fits.
std::string TemporaryName(const std::string& path, int attempt) {
  const size_t slash = path.find_last_of('/');
  const std::string directory = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  std::string base = path.substr(directory.size());
  const std::string suffix = ".kqa_batch-" + std::to_string(getpid()) +
                             (attempt ? "-" + std::to_string(attempt) : "") + ".tmp";
  // With process 1234 and attempt 0 the suffix has 19 characters; where NAME_MAX is 255, 236 bytes
  // remain for the base.
  const size_t room = NAME_MAX - suffix.size();
  if (base.size() > room) {
    // A byte of the form 10xxxxxx continues a UTF-8 character, so the cut moves back to that
    // character's first byte and drops it whole.
    size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(base[cut]) & 0xC0) == 0x80) --cut;
    base.resize(cut);
  }
  return directory + base + suffix;
}

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

}  // namespace

bool OpenOutput(const std::string& name, OutputFile* file, std::string* reason) {
  if (name.empty()) {
    *reason = "an empty name";
    return false;
  }
  std::string path = name;
  struct stat st;
  // rename would replace the link itself, so the path is resolved first, and all that follows, the
  // temporary file's directory included, works on the target.
  if (lstat(name.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char* target = realpath(name.c_str(), nullptr);
    if (!target) {
      *reason = "a symbolic link to a missing file (" + Reason(errno) + "): name the file itself";
      return false;
    }
    path = target;
    free(target);
  }
  const bool existed = stat(path.c_str(), &st) == 0;
  if (!existed && errno != ENOENT) {
    *reason = Reason(errno);
    return false;
  }
  if (existed) {
    if (S_ISDIR(st.st_mode)) {
      *reason = "a directory: name a file in it, such as " + Quoted(name + "/results.csv");
      return false;
    }
    if (!S_ISREG(st.st_mode)) {
      *reason = "not a regular file (a device or a pipe); --output replaces a file, so write to standard "
                "output instead (leave out --output)";
      return false;
    }
    // rename asks for write permission on the directory, not on the file, so without this check a
    // read-only file would be replaced.
    if (access(path.c_str(), W_OK) != 0 && (errno == EACCES || errno == EPERM)) {
      *reason = "the file is read-only; make it writable (chmod u+w " + Quoted(path) + ") or name another file";
      return false;
    }
  }
  const std::string directory = DirectoryOf(path);
  int fd = -1;
  std::string temporary;
  // O_EXCL refuses a name that exists, such as one left by an earlier run with the same process
  // number; attempt 1 then adds "-1", and so on through 100 names. Another error ends the search,
  // since a new number would not cure it.
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    temporary = TemporaryName(path, attempt);
    fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, existed ? (st.st_mode & 0777) : 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    // Kept at once, because the string building and the stat below may change errno.
    const int error = errno;
    if (error == EACCES || error == EPERM)
      *reason = "the directory " + Quoted(directory) +
                " does not allow creating files (permission denied), and the results are written beside the "
                "file first; allow it (chmod u+w " + Quoted(directory) + ") or name a file in another directory";
    else if (error == ENOENT && stat(directory.c_str(), &st) != 0)
      *reason = "no such directory: " + Quoted(directory);
    else
      *reason = Reason(error) + " (creating " + Quoted(temporary) + ")";
    return false;
  }
  if (existed) {
    fchmod(fd, st.st_mode & 07777);  // what open's mode lost to the umask
    if (geteuid() == 0 && fchown(fd, st.st_uid, st.st_gid) == 0) fchmod(fd, st.st_mode & 07777);
  }
  file->handle = reinterpret_cast<void*>(static_cast<intptr_t>(fd));
  file->path = path;
  file->temporary = temporary;
  file->existed = existed;
  if (temporary.size() < sizeof pending_temporary) {
    // The name is copied before the flag is raised, so that the handler never sees half a name.
    memcpy(pending_temporary, temporary.c_str(), temporary.size() + 1);
    temporary_pending = 1;
  }
  return true;
}

bool WriteOutput(void* file, const char* data, size_t size, size_t* written, std::string* reason) {
  return WriteAll(Descriptor(static_cast<OutputFile*>(file)->handle), data, size, written, reason);
}

bool KeepOutput(OutputFile* file, std::string* reason) {
  const int fd = Descriptor(file->handle);
  // error keeps the first failure. The descriptor is closed whatever fsync said, but the rename
  // happens only if both succeeded, so a failed flush leaves the old file in place.
  int error = fsync(fd) == 0 ? 0 : errno;  // a full disk may show only here
  if (close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && rename(file->temporary.c_str(), file->path.c_str()) != 0) error = errno;
  if (error != 0) {
    *reason = Reason(error);
    unlink(file->temporary.c_str());
    temporary_pending = 0;
    return false;
  }
  temporary_pending = 0;
  // The rename itself on the disk; a failure here loses nothing written.
  const int directory = open(DirectoryOf(file->path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory >= 0) {
    fsync(directory);
    close(directory);
  }
  return true;
}

bool DiscardOutput(OutputFile* file, std::string* reason) {
  close(Descriptor(file->handle));
  // A temporary file that is already gone counts as removed.
  const bool removed = unlink(file->temporary.c_str()) == 0 || errno == ENOENT;
  if (!removed) *reason = Reason(errno);
  temporary_pending = 0;
  return removed;
}
