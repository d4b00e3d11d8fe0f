\name{linexp_t50}
\alias{linexp_t50}
\title{Half-Time of the LinExp Model}
\description{
  T50, the half-time of the LinExp model
  \deqn{F(t) = (1 + \kappa t/t_e) \exp(-t/t_e),}{F(t) = (1 + kappa*t/tempt) * exp(-t/tempt),}
  the time \eqn{t} at which \eqn{F} has come down to one half: the search of
  the KQATessarolind add-in's \code{LinExpT50}, with the native build's bits.
}
\usage{
linexp_t50(kappa, tempt)
}
\arguments{
  \item{kappa}{the weight of the linear term, dimensionless, any sign; 0
    gives a plain exponential, T50 = \code{tempt * log(2)}. A numeric or
    logical vector, matrix or array.}
  \item{tempt}{the time scale of the decay, in any unit: T50 comes in the
    same unit. A negative \code{tempt} gives the mirrored, negative result.}
}
\details{
  Brent's bracketed root search between 0 and \code{10 * tempt}, to an
  absolute tolerance of 0.0001 in the unit of \code{tempt} (at most 101
  steps). Where no half-time lies in that interval the result is an end of
  it: exactly \code{10 * tempt} for \code{kappa} above about 1101.22, exactly
  0 above about 2202.55; 0 for \code{tempt = 0}, and an end of the interval
  for \code{abs(tempt) <= 0.00001}. A result below 0.1 in magnitude has few
  good digits: give \code{tempt} in a smaller unit.

  The arguments are taken as arithmetic takes them: recycled to the longer
  one, with arithmetic's warning where one length is not a multiple of the
  other; the result has the names and dim that \code{kappa + tempt} has.
  Integers and logicals count as numbers. A character, factor or other
  argument is an error that names it.

  \code{NA} or \code{NaN} in either argument gives \code{NA_real_}. An
  infinite \code{kappa} gives \code{NaN} (the model has no half-time to
  search); an infinite \code{tempt} gives \code{Inf} or \code{-Inf}, as does
  \code{abs(tempt)} near \code{1e308}, where \code{10 * tempt} is infinite.

  The model is compiled with flags of its own, after any in
  \file{~/.R/Makevars}: a \code{CXXFLAGS} with \code{-ffast-math} or
  \code{-march=native} changes no bit. A build whose bits still differ from
  the pinned ones refuses to load, so that its installation fails.
}
\value{
  A double vector (or matrix, or array) of half-times, in the unit of
  \code{tempt}.
}
\examples{
linexp_t50(2, 10)                  # 24.773175159298862
linexp_t50(0, 1) - log(2)          # within the tolerance 0.0001
linexp_t50(c(a = 0, b = 2, c = 1500), 10)
linexp_t50(matrix(c(-1, 0, 1, 2), 2), c(1, 60))
linexp_t50(c(1, NA, NaN), 1)
}
\keyword{math}
