// The limits the batch is measured against, with its own parts:
//   row_floor FILE: the row floor, the plainest program that gives the bytes
//     of `kqa_batch --threads 1 --csv FILE` for a table of a header and rows
//     of two plain numbers: the batch's number reader, the model's function
//     called directly, the batch's shortest writer, one large output buffer;
//   row_floor --solves THREADS: the machine's parallel ceiling, the bare
//     solve on that many threads at once; prints solves per second.
#include <fcntl.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#ifdef _WIN32
#include <io.h>
#endif

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "batch/csv/find_byte.h"
#include "batch/number_text/decimal_reader.h"
#include "batch/number_text/number_text.h"
#include "model/linexp.h"

namespace {

constexpr size_t kChunk = 1 << 20;

bool WriteAll(const char* data, size_t size) { return fwrite(data, 1, size, stdout) == size; }

// One line in, its answer at out; the end, or null when it is not two numbers.
char* AnswerLine(const char* line, const char* end, char* out) {
  const char* comma = FindByte(line, end, ',');
  double kappa, tempt;
  if (!comma || ReadDecimal(line, comma, &kappa) != NumberRead::kNumber ||
      ReadDecimal(comma + 1, end, &tempt) != NumberRead::kNumber)
    return nullptr;
  memcpy(out, line, static_cast<size_t>(end - line));
  out += end - line;
  *out++ = ',';
  out = WriteShortest(out, LinExpT50(kappa, tempt));
  *out++ = '\n';
  return out;
}

int RowFloor(const char* path) {
  FILE* in = fopen(path, "rb");
  if (!in) {
    fprintf(stderr, "row_floor: cannot read %s\n", path);
    return 2;
  }
  std::vector<char> input(2 * kChunk), output(2 * kChunk + 4 * kChunk);
  size_t have = 0, used = 0;
  bool header = true;
  for (;;) {
    const size_t got = fread(input.data() + have, 1, kChunk, in);
    have += got;
    const char* p = input.data();
    const char* const stop = p + have;
    for (const char* nl; (nl = FindByte(p, stop, '\n')) != nullptr; p = nl + 1) {
      if (output.size() - used < static_cast<size_t>(nl - p) + kShortestMax + 2) {
        if (!WriteAll(output.data(), used)) return 5;
        used = 0;
      }
      char* at = output.data() + used;
      if (header) {
        memcpy(at, p, static_cast<size_t>(nl - p));
        at += nl - p;
        memcpy(at, ",t50\n", 5);
        at += 5;
        header = false;
      } else if (!(at = AnswerLine(p, nl, at))) {
        fprintf(stderr, "row_floor: a row that is not two plain numbers\n");
        return 1;
      }
      used = static_cast<size_t>(at - output.data());
    }
    have = static_cast<size_t>(stop - p);
    memmove(input.data(), p, have);
    if (got == 0) break;
    if (have > kChunk) {
      fprintf(stderr, "row_floor: a line longer than %zu bytes\n", kChunk);
      return 1;
    }
  }
  fclose(in);
  return WriteAll(output.data(), used) && fflush(stdout) == 0 ? 0 : 5;
}

// The bare solve on threads threads at once, each over the same pairs as
// the bench's files hold (kappa -1000..1100, tempt 1e-3..1e3), for a second.
int Solves(int threads) {
  std::vector<double> kappa(4096), tempt(4096);
  uint64_t x = 7;
  for (size_t i = 0; i < kappa.size(); ++i) {
    x = x * 6364136223846793005u + 1442695040888963407u;
    const double u = static_cast<double>(x >> 11) / 9007199254740992.0;
    x = x * 6364136223846793005u + 1442695040888963407u;
    const double v = static_cast<double>(x >> 11) / 9007199254740992.0;
    kappa[i] = -1000 + 2100 * u;
    tempt[i] = pow(10, -3 + 6 * v);
  }
  std::atomic<bool> go{false}, stop{false};
  std::atomic<long long> solves{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t)
    workers.emplace_back([&] {
      while (!go) std::this_thread::yield();
      long long n = 0;
      double sink = 0;
      while (!stop) {
        for (size_t i = 0; i < kappa.size(); ++i) sink += LinExpT50(kappa[i], tempt[i]);
        n += static_cast<long long>(kappa.size());
      }
      solves += n + (sink == 0.5 ? 1 : 0);  // keeps the sum
    });
  const auto start = std::chrono::steady_clock::now();
  go = true;
  std::this_thread::sleep_for(std::chrono::seconds(1));
  stop = true;
  for (std::thread& w : workers) w.join();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  printf("%.0f\n", static_cast<double>(solves.load()) / seconds);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  if (argc == 3 && strcmp(argv[1], "--solves") == 0) return Solves(atoi(argv[2]) > 0 ? atoi(argv[2]) : 1);
  if (argc == 2) return RowFloor(argv[1]);
  fprintf(stderr, "usage: row_floor FILE | row_floor --solves THREADS\n");
  return 2;
}
