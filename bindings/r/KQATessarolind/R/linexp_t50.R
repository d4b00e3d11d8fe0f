# The shape of the result is arithmetic's: kappa + tempt gives its length by
# R's recycling (with arithmetic's warning), its names and dim, and
# arithmetic's errors for arrays that do not conform. Only the values are the
# model's.
linexp_t50 <- function(kappa, tempt) {
  check_real(kappa, "kappa")
  check_real(tempt, "tempt")
  t50 <- kappa + tempt
  t50[] <- .Call(C_linexp_t50, as.double(kappa), as.double(tempt), length(t50))
  t50
}

check_real <- function(x, name) {
  if (is.numeric(x) || is.logical(x)) return(invisible())
  what <- if (is.factor(x)) {
    sprintf("a factor (its numbers: as.numeric(as.character(%s)))", name)
  } else {
    class(x)[1]
  }
  stop(simpleError(sprintf("%s must be numeric or logical, not %s", name, what), sys.call(-1)))
}
