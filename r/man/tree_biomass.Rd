\name{tree_biomass}
\alias{tree_biomass}
\title{Above- and below-ground biomass of single trees}
\description{
  The biomass equations of the nine species groups of Biomasse, vectorised:
  for each tree its above-ground (\code{Ag_kg}) and below-ground
  (\code{Bg_kg}) biomass in kilograms, computed by the program's own code,
  so that each value is bit for bit the one the program adds to its totals
  and writes to \code{--trees}.
}
\usage{
tree_biomass(species, diameter, height, precision = c("legacy", "double"))
}
\arguments{
  \item{species}{species group codes: 1 Fichte, 2 Tanne, 3 Kiefer, 4 Lärche,
    5 Buche, 6 Eiche, 7 Douglasie, 8 Edellaubholz, 9 Laubholz.}
  \item{diameter}{diameters at breast height in cm.}
  \item{height}{tree heights in m.}
  \item{precision}{\code{"legacy"} (the default): every operation rounded
    to 24 bits, as the earlier program computed; \code{"double"}: full
    double precision. The same as the program's \code{--precision}.}
}
\details{
  The three vectors are recycled to the longest (each length must divide
  it). As the program reads its tree lists, diameter and height are first
  rounded to single precision. A tree whose species is no whole number from
  1 to 9, or with a missing value, gets \code{NA} for both values, and one
  warning says how many trees that concerns. A diameter or height of 0 or
  less gives what the equations give (\code{-Inf}, \code{NaN}), with a
  warning, as the program computes it (it counts such trees nowhere).
}
\value{
  A data frame with one row per tree and the columns \code{Ag_kg} and
  \code{Bg_kg} (numeric, kg).
}
\seealso{\code{\link{tree_rows}} for the trees of a directory of tree lists.}
\examples{
tree_biomass(species = c(1, 5, 6), diameter = c(32.5, 41, 28.3), height = c(27.4, 30.1, 24))
tree_biomass(1:9, 30, 25, precision = "double")
# A code outside 1 to 9 gives NA, with a warning:
suppressWarnings(tree_biomass(c(1, 12), 30, 25))
}
