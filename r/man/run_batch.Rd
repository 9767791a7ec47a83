\name{run_batch}
\alias{run_batch}
\title{Run the Biomasse batch over a directory of tree lists, in R}
\description{
  The batch run of the program \command{biomasse}, inside R: every tree-list
  file of \code{data_dir}, in the program's order, gives eleven rows (periods
  1 to 11) of the 90 biomass totals in tonnes. It is the program's own run,
  with the rows kept in memory instead of a table: no file is written, no
  window opened, nothing printed. The numbers are bit for bit those of
  \command{biomasse --format csv} (or \code{long}).
}
\usage{
run_batch(data_dir = "Data", format = c("wide", "long"),
          precision = c("legacy", "double"), jobs = NULL, max_files = 2500)
}
\arguments{
  \item{data_dir}{the directory of tree lists.}
  \item{format}{\code{"wide"}: one row per file and period, as
    \command{biomasse --format csv}; \code{"long"}: one row per file, period
    and value, as \command{biomasse --format long}.}
  \item{precision}{\code{"legacy"} (24-bit arithmetic, as the earlier
    program) or \code{"double"}, as \option{--precision}.}
  \item{jobs}{the number of threads; \code{NULL}: one per core. The numbers
    do not depend on it.}
  \item{max_files}{at most this many tree lists, as \option{--max-files}.}
}
\details{
  The program's warnings (skipped files, unknown species codes, lines out of
  order, ...) become R warnings; a run that fails (an unreadable directory)
  is an error. Ctrl+C (or Esc in the R GUI) stops the run before the next
  file; the call then ends with an error and returns nothing.
}
\value{
  A data frame with the columns of the CSV table: for \code{"wide"}
  \code{Datei}, \code{Plot_Name}, \code{Periode} and the 90 values
  \code{G_t}, \code{G_Ag_t}, ... \code{Lbh_Fst_Bg_t} (tonnes, not divided by
  an area); for \code{"long"} \code{Datei}, \code{Plot_Name},
  \code{Periode}, \code{Gruppe}, \code{Baeume}, \code{Teil}, \code{Spalte}
  and \code{Wert_t}. Attributes \code{"files"} and \code{"skipped"}: the
  files processed and skipped.
}
\seealso{\code{\link{tree_rows}}, \code{\link{read_result_table}}.}
\examples{
data_dir <- system.file("extdata", "Data", package = "biomasse")
wide <- run_batch(data_dir, jobs = 2)
wide[wide$Periode == 11, c("Plot_Name", "G_t", "G_Ag_t", "G_Bg_t")]
long <- run_batch(data_dir, format = "long", max_files = 1, jobs = 1)
head(long[long$Wert_t > 0, ])
}
