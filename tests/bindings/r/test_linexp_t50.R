# linexp_t50 as an R user meets it, against the native batch's bits:
# Rscript test_linexp_t50.R NATIVE.f64 (kappa, tempt, t50 triples), with the
# package's library in R_LIBS.
library(KQATessarolind)

failures <- 0L
check <- function(ok, what) {
  if (!isTRUE(ok)) {
    failures <<- failures + 1L
    cat("FAILED:", what, "\n")
  }
}
# The 8 bytes of each double, as one string each: equal strings, equal bits.
bits <- function(x) {
  raw <- writeBin(as.double(x), raw(), size = 8, endian = "little")
  apply(matrix(as.character(raw), nrow = 8), 2, paste, collapse = "")
}
warned <- function(expr) {
  said <- NULL
  value <- withCallingHandlers(expr, warning = function(w) {
    said <<- c(said, conditionMessage(w))
    invokeRestart("muffleWarning")
  })
  list(value = value, warnings = said)
}
failed <- function(expr) tryCatch({ expr; NULL }, error = conditionMessage)

args <- commandArgs(trailingOnly = TRUE)
file <- args[1]
native <- matrix(readBin(file, "double", n = file.size(file) / 8, size = 8, endian = "little"),
                 ncol = 3, byrow = TRUE)
check(nrow(native) > 3000, "the native results were read")

# The bits of the native build, on every pair: whole vectors, and one pair at a time.
got <- linexp_t50(native[, 1], native[, 2])
missed <- which(bits(got) != bits(native[, 3]))
check(length(missed) == 0, sprintf("%d pairs differ from the native bits, first kappa %.17g tempt %.17g: %.17g, native %.17g",
      length(missed), native[missed[1], 1], native[missed[1], 2], got[missed[1]], native[missed[1], 3]))
some <- seq(1, nrow(native), by = 97)
check(identical(bits(mapply(linexp_t50, native[some, 1], native[some, 2])), bits(native[some, 3])),
      "one pair at a time")
# Pinned from the search's second implementation (tests/support/brent_steps.c).
check(identical(bits(linexp_t50(c(2, 0, 1), c(10, 1, -1e300))),
                bits(c(24.773175159298862, 0.6931468638146776, -1.6783469900166606e+300))),
      "the independent pins")
check(identical(linexp_t50(c(1500, 5000), 1), c(10, 0)), "the ends of the interval")

# Recycling with arithmetic's warning, and names and dim as arithmetic keeps them.
r <- warned(linexp_t50(c(0, 2, 1500), c(1, 10)))
check(identical(r$value, c(linexp_t50(0, 1), linexp_t50(2, 10), linexp_t50(1500, 1))), "recycled values")
check(identical(r$warnings, "longer object length is not a multiple of shorter object length"),
      paste("recycling warning:", paste(r$warnings, collapse = "; ")))
r <- warned(linexp_t50(c(0, 2, 1500, 1), c(1, 10)))
check(is.null(r$warnings), "no warning where the lengths divide")
named <- linexp_t50(c(a = 0, b = 2), 10)
check(identical(names(named), c("a", "b")), "names of kappa")
check(identical(names(linexp_t50(2, c(x = 1, y = 10))), c("x", "y")), "names of tempt")
check(identical(names(linexp_t50(c(a = 2), c(x = 1, y = 10))), names(c(a = 2) + c(x = 1, y = 10))),
      "names as arithmetic takes them")
m <- matrix(c(-1, 0, 1, 2), 2, dimnames = list(c("r1", "r2"), c("c1", "c2")))
got <- linexp_t50(m, c(1, 60))
check(identical(dim(got), c(2L, 2L)) && identical(dimnames(got), dimnames(m)), "dim and dimnames kept")
check(identical(got[2, 2], linexp_t50(2, 60)), "a matrix recycles tempt down its columns")
check(!is.null(failed(linexp_t50(matrix(1, 2, 2), matrix(1, 3, 3)))), "non-conformable arrays are an error")
check(identical(linexp_t50(numeric(0), 1), numeric(0)), "zero length")
check(is.double(linexp_t50(1L, 1L)), "a double result from integers")

# Integers and logicals as arithmetic takes them; NA and NaN give NA_real_.
check(identical(linexp_t50(2L, 10L), linexp_t50(2, 10)), "integers")
check(identical(linexp_t50(TRUE, 1), linexp_t50(1, 1)), "logicals")
got <- linexp_t50(c(NA, 1, NaN, 1, NA_integer_, 1), c(1, NA, 1, NaN, 1, NA))
check(identical(got, rep(NA_real_, 6)), paste("NA and NaN give NA_real_:", paste(got, collapse = " ")))
check(identical(linexp_t50(NA, 1), NA_real_), "logical NA")
got <- linexp_t50(c(Inf, -Inf, 1, 1), c(1, 1, Inf, -Inf))
check(is.nan(got[1]) && is.nan(got[2]) && identical(got[3:4], c(Inf, -Inf)), "infinities")

# A character, factor or other argument is an error that names it.
for (bad in list("2", factor(2), 2i, list(2), as.Date("2026-01-02"))) {
  said <- failed(linexp_t50(bad, 1))
  check(!is.null(said) && startsWith(said, "kappa must be numeric or logical"),
        paste("kappa", class(bad)[1], said))
  said <- failed(linexp_t50(1, bad))
  check(!is.null(said) && startsWith(said, "tempt must be numeric or logical"),
        paste("tempt", class(bad)[1], said))
}
check(grepl("factor", failed(linexp_t50(factor(2), 1))), "a factor is named as one")

# Loading changed nothing of R's arithmetic (no flush-to-zero).
check(1e-310 * 0.5 == 5e-311, "subnormals survive")

if (failures > 0) {
  cat(failures, "failed\n")
  quit(status = 1)
}
cat("all passed\n")
