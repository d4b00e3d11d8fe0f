# linexp_t50 over a file of pairs: Rscript bindings_bench.R PAIRS.f64 PASSES
# prints the median ns per pair.
library(KQATessarolind)
args <- commandArgs(trailingOnly = TRUE)
n <- file.size(args[1]) / 16
pairs <- matrix(readBin(args[1], "double", n = 2 * n, size = 8, endian = "little"), ncol = 2, byrow = TRUE)
kappa <- pairs[, 1]
tempt <- pairs[, 2]
ns <- vapply(seq_len(as.integer(args[2])), function(pass) {
  start <- proc.time()[["elapsed"]]
  t50 <- linexp_t50(kappa, tempt)
  (proc.time()[["elapsed"]] - start) * 1e9 / n
}, 0)
cat(sprintf("%.2f\n", sort(ns)[length(ns) %/% 2 + 1]))
