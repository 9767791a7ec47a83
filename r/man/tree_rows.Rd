\name{tree_rows}
\alias{tree_rows}
\title{The trees of a directory of tree lists, with their biomass}
\description{
  One row per line of periods 1 to 11 of every tree-list file, as
  \command{biomasse --trees} writes them: where it comes from, what was
  read, whether it counts in its period's totals (and why not) and its Ag
  and Bg in kilograms. The program's own run, in R, with nothing written.
}
\usage{
tree_rows(data_dir = "Data", areas = NULL, precision = c("legacy", "double"),
          jobs = NULL, max_files = 2500)
}
\arguments{
  \item{data_dir, precision, jobs, max_files}{as in \code{\link{run_batch}}.}
  \item{areas}{as in \code{\link{run_batch}}, and checked the same way; the
    per-tree rows are kilograms per tree, never per hectare.}
}
\details{
  The rows and values are those of \command{biomasse --trees} bit for bit,
  the files chosen as in \code{\link{run_batch}}. Warnings, errors and
  interrupts as there; the record is \code{\link{run_info}(x)}.
}
\value{
  A data frame with the columns of \command{biomasse --trees}: \code{Datei},
  \code{Zeile}, \code{Periode}, \code{Baumart} (the code as read),
  \code{Gruppe} (an ordered factor of the nine species groups in code
  order, \code{NA} for a code outside 1 to 9), \code{Durchmesser_cm} and
  \code{Hoehe_m} (as read, to single precision: the number of the per-tree
  file's text), \code{Fst}, \code{Toth}, \code{zaehlt} (logical),
  \code{Grund} (empty when the line counts), \code{Ag_kg} and \code{Bg_kg}
  (\code{NA} when the line does not count).
}
\seealso{\code{\link{tree_biomass}}, \code{\link{run_batch}}.}
\examples{
data_dir <- system.file("extdata", "Data", package = "biomasse")
trees <- tree_rows(data_dir, max_files = 1, jobs = 1)
head(trees)
# The totals of a period are the sums of its trees:
sum(trees$Ag_kg[trees$Periode == 1 & trees$zaehlt]) / 1000
}
