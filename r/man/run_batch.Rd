\name{run_batch}
\alias{run_batch}
\title{Run the Biomasse batch over a directory of tree lists, in R}
\description{
  The batch run of the program \command{biomasse}, inside R: its own code
  over every tree-list file of \code{data_dir}, in the program's order, with
  the rows kept in memory instead of a table. No file is written, no window
  opened, nothing printed.
}
\usage{
run_batch(data_dir = "Data", format = c("wide", "long"), areas = NULL,
          precision = c("legacy", "double"), jobs = NULL, max_files = 2500)
}
\arguments{
  \item{data_dir}{the directory of tree lists.}
  \item{format}{\code{"wide"}: the table of \command{biomasse --format csv};
    \code{"long"}: that of \command{biomasse --format long}.}
  \item{areas}{the plots' areas in hectares, for values per hectare:
    \code{NULL} (none: the plots' tonnes), one number (every plot's, as
    \option{--flaeche}), a named numeric vector or a data frame of a name
    column and an area column (the rows of an area table), or the path of
    an area table (as \option{--flaechen}). A name is the file's name
    (\code{"Plot_00017.txt"}), that name without its extension, or the plot
    name (the file name's first 10 characters). Every plot with tree lines
    needs an area; a name that no file takes is a warning.}
  \item{precision}{\code{"legacy"} (24-bit arithmetic, as the earlier
    program) or \code{"double"}, as \option{--precision}.}
  \item{jobs}{the number of threads, 1 to 1024; \code{NULL}: one per core.
    The numbers do not depend on it.}
  \item{max_files}{at most this many tree lists (a whole number from 0 to
    2^53), as \option{--max-files}.}
}
\details{
  \strong{The rows} are those of \command{biomasse --format csv} (or
  \code{long}) over the same directory with the same options, in the same
  order, with the same values bit for bit: one row per tree-list file and
  period 1 to 11 (wide) or per file, period and value (long). A file without
  any tree line of periods 1 to 11 (a \file{README.txt}, a
  \file{desktop.ini}, an empty file) has no rows; a result table of an
  earlier run among the files is skipped; files beyond \code{max_files} are
  not read. \code{run_info} tells which.

  \strong{Areas}: with \code{areas} the column \code{Flaeche_ha} follows
  \code{Periode} and the values are tonnes per hectare, in columns named
  \code{..._t_ha} (\code{Wert_t_ha} in the long table); without, the plot's
  tonnes in columns named \code{..._t}.

  \strong{Types}: \code{Periode} is an integer; in the long table
  \code{Gruppe} (\code{"Gesamt"}, then the species groups by code, see
  \code{\link{species_groups}}), \code{Baeume} (\code{"alle"},
  \code{"Toth"}, \code{"Fst"}) and \code{Teil} (\code{"gesamt"},
  \code{"Ag"}, \code{"Bg"}) are ordered factors in that order.

  \strong{Conditions}: the run's warnings (skipped files, unknown species
  codes, lines out of order, ...) are warnings of class
  \code{biomasse_warning}; a failure is an error of class
  \code{biomasse_error} and one of \code{biomasse_usage_error} (an argument
  the run cannot take), \code{biomasse_input_error} (the directory or the
  area table cannot be read or does not fit the run),
  \code{biomasse_output_error} or \code{biomasse_exhausted_error} (out of
  memory or other means of the system). Messages are German and name the
  argument or the file. Ctrl+C (Esc in the R GUI) stops the run before its
  next file and is R's own interrupt: \code{tryCatch(interrupt = )}
  handlers run, and the call returns nothing.
}
\value{
  A data frame with the CSV table's columns: for \code{"wide"}
  \code{Datei}, \code{Plot_Name}, \code{Periode}, (\code{Flaeche_ha}) and
  the 90 values \code{G_t}, \code{G_Ag_t}, ... \code{Lbh_Fst_Bg_t}; for
  \code{"long"} \code{Datei}, \code{Plot_Name}, \code{Periode},
  (\code{Flaeche_ha}), \code{Gruppe}, \code{Baeume}, \code{Teil},
  \code{Spalte} and \code{Wert_t} (or \code{Wert_t_ha}). The run's record
  is \code{run_info(x)}.
}
\seealso{\code{\link{run_info}}, \code{\link{tree_rows}},
  \code{\link{species_groups}}, \code{\link{read_result_table}}.}
\examples{
data_dir <- system.file("extdata", "Data", package = "biomasse")
wide <- run_batch(data_dir, jobs = 2)
aggregate(G_t ~ Periode, data = wide, FUN = mean)
per_ha <- run_batch(data_dir, areas = 0.05, max_files = 2, jobs = 1)
per_ha[per_ha$Periode == 11, c("Plot_Name", "Flaeche_ha", "G_t_ha")]
long <- run_batch(data_dir, format = "long", max_files = 1, jobs = 1)
levels(long$Gruppe)
run_info(long)
}
