/*
 * Serves the program's input, output and interrupts from POSIX file descriptors and puts failures
 * into readable text. OpenInput fills an InputFile whose handle goes to ReadInput and at last to
 * CloseInput, while output runs through WriteAll to descriptor 1 or 2. PrepareStandardStreams has
 * to come before the first write, so that a closed pipe is reported as an error instead of ending
 * the process.
 */
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kqa_host/platform_io/program_io.h"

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
    default: return strerror(error);
  }
}

// The handle is the descriptor number itself, not an address, so standard input has a null one.
int Descriptor(void* handle) { return static_cast<int>(reinterpret_cast<intptr_t>(handle)); }

bool WriteAll(int fd, const char* data, size_t size, size_t* written, std::string* reason) {
  *written = 0;
  // A write may take only part of the data; the count stays current so that the caller knows after
  // a failure how much went out.
  while (*written < size) {
    const ssize_t n = write(fd, data + *written, size - *written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {  // a non-blocking output: wait for it
      struct pollfd ready = {fd, POLLOUT, 0};
      if (poll(&ready, 1, -1) >= 0 || errno == EINTR) continue;
    }
    // A failed poll ends up here too, with its own errno.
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

// Follows the shell's convention: SIGINT (2) gives 130, SIGTERM (15) gives 143. The callback runs
// inside the signal handler and may do only what is async-signal-safe.
void Interrupted(int signal_number) { on_interrupt(128 + signal_number); }

}  // namespace

void CatchInterrupts(void (*interrupted)(int status)) {
  // Set before the handlers go in, as a signal may arrive right after and would find a null
  // pointer.
  on_interrupt = interrupted;
  struct sigaction action = {};
  action.sa_handler = Interrupted;
  action.sa_flags = SA_RESETHAND;  // the second one: the default, an end at once
  sigemptyset(&action.sa_mask);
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
    fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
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
  // Standard input may be a terminal or another device; a named input must be a regular file or a
  // FIFO.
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

void CloseInput(InputFile* file) {
  if (!file->standardInput) close(Descriptor(file->handle));
}

bool WriteStandardOutput(void*, const char* data, size_t size, size_t* written, std::string* reason) {
  return WriteAll(1, data, size, written, reason);
}

void TakeBackStandardOutput(void*, size_t bytes) {
  struct stat st;
  if (fstat(1, &st) != 0 || !S_ISREG(st.st_mode)) return;
  const off_t end = lseek(1, 0, SEEK_CUR);
  // At offset 1000 with 30 bytes to drop, the file is cut to 970. ftruncate does not move the
  // offset, so it is set back too, or the next write could leave a gap of zeros.
  if (end >= static_cast<off_t>(bytes) && ftruncate(1, end - static_cast<off_t>(bytes)) == 0)
    lseek(1, end - static_cast<off_t>(bytes), SEEK_SET);
}

bool WriteStandardError(void*, const char* data, size_t size, size_t* written, std::string* reason) {
  return WriteAll(2, data, size, written, reason);
}
