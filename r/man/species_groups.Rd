\name{species_groups}
\alias{species_groups}
\title{The nine species groups}
\description{
  The species groups of the tree lists in code order: the code of column 17
  of a tree line, the group's name as the tables' rows and the long table's
  \code{Gruppe} show it, and the abbreviation its columns begin with
  (\code{Fi_t}, \code{Fi_Ag_t}, ...; \code{"Lä"} is spelt \code{Lae} in
  the CSV column names).
}
\usage{
species_groups()
}
\value{
  A data frame of \code{code} (1 to 9), \code{name} and
  \code{abbreviation}. Its \code{name}s are the levels of the factors
  \code{Gruppe} of \code{\link{tree_rows}} and, after \code{"Gesamt"}, of
  the long table of \code{\link{run_batch}}.
}
\examples{
species_groups()
}
