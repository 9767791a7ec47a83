\name{biomasse-package}
\alias{biomasse-package}
\alias{biomasse}
\docType{package}
\title{Forest biomass bookkeeping from tree lists}
\description{
  The R side of the batch program Biomasse, compiled from the program's own
  sources: \code{\link{tree_biomass}} (single trees, vectorised),
  \code{\link{run_batch}} (the batch run over a directory, in-process),
  \code{\link{tree_rows}} (every tree of a directory), \code{\link{run_info}}
  (the record of a run), \code{\link{species_groups}} and
  \code{\link{read_result_table}} (the result tables of this program and of
  the earlier one, all runs, torn lines reported).
}
\examples{
data_dir <- system.file("extdata", "Data", package = "biomasse")
totals <- run_batch(data_dir, jobs = 2)
aggregate(G_t ~ Periode, data = totals, FUN = mean)
}
