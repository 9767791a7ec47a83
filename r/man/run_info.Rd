\name{run_info}
\alias{run_info}
\alias{print.biomasse_run_info}
\title{The record of a run: what was read, skipped and left out}
\description{
  The facts of the run that made a table of \code{\link{run_batch}} or
  \code{\link{tree_rows}}: the same as those in the description
  (\file{FILE.json}) that \command{biomasse --format csv} writes beside its
  table, and each file's diagnostics and area.
}
\usage{
run_info(x)
\method{print}{biomasse_run_info}(x, ...)
}
\arguments{
  \item{x}{a data frame of \code{run_batch} or \code{tree_rows}; for
    \code{print}, its record.}
  \item{...}{not used.}
}
\value{
  A list of class \code{"biomasse_run_info"}: \code{format}
  (\code{"wide"}, \code{"long"} or \code{"trees"}), \code{precision},
  \code{version} (of the program's code), \code{data_dir} (absolute),
  \code{started_at} (local time with its offset, ISO 8601),
  \code{files_processed} (tree lists read, those without tree lines
  included), \code{files_skipped} (files that are no tree list: an earlier
  run's table, an entry that vanished), \code{files_left_out} (beyond
  \code{max_files}), \code{max_files}, \code{rows}; \code{skipped} (a data
  frame of \code{path} and \code{reason}), \code{without_tree_lines} (the
  paths of the files read that have no rows), \code{diagnostics} (a data
  frame of \code{file}, \code{kind}, \code{first_line} and \code{count}:
  lines with an unknown species code, without finite biomass, passed over
  after a later period, files without tree lines) and \code{areas} (a data
  frame of \code{Datei} and \code{Flaeche_ha}, each plot's area; no rows
  without areas).
}
\seealso{\code{\link{run_batch}}.}
\examples{
data_dir <- system.file("extdata", "Data", package = "biomasse")
info <- run_info(run_batch(data_dir, max_files = 2, jobs = 1))
info
info$files_left_out
}
