# A build whose arithmetic differs from the native build's (fast math, FMA
# contraction, another compiler that ignores the package's flags) misses the
# pinned bits: it refuses to load, and so R CMD INSTALL fails with the reason.
.onLoad <- function(libname, pkgname) {
  missed <- .Call(C_missed_pin)
  if (!is.null(missed))
    stop(sprintf(paste0("KQATessarolind: linexp_t50(%.17g, %.17g) differs from the native build's ",
                        "bits: the package was compiled with flags that change the arithmetic ",
                        "despite its own; install it with a compiler that honours them (gcc)"),
                 missed[1], missed[2]), call. = FALSE)
}
