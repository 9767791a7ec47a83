\name{read_result_table}
\alias{read_result_table}
\title{Read a result table of Biomasse or of the earlier program}
\description{
  Reads a result table (\file{Zdatei_schreiben.txt}) as Biomasse appends to
  it and as the earlier program wrote it for years: one header line per run,
  eleven rows per plot, tab-separated, Windows-1252, CR LF, numbers such as
  \code{1.23457e+003} and the non-finite spellings \code{1.#INF},
  \code{-1.#INF}, \code{1.#IND}, \code{-1.#IND}, \code{1.#QNAN}. All runs
  of the file become one data frame with a run number.
}
\usage{
read_result_table(path)
}
\arguments{
  \item{path}{the table's file name.}
}
\details{
  Every row line is checked as the table is laid out: 105 fields, a period
  of 1 to 11, the labels in their places, a number in every value field. A
  line that is not a whole row (the torn last line of a killed run, an empty
  line, a line of the wrong number of fields, a value that is no number, a
  row before the first header line) is not taken and is reported: as a
  warning (the first 20) and in the attribute \code{"not_taken"}. No line is
  dropped silently. A file without any header line is no result table and
  gives an error. This is the reader of \code{biomasse --convert-table}.
  Warnings and errors are of the classes of \code{\link{run_batch}}
  (\code{biomasse_warning}, \code{biomasse_input_error}, ...); Ctrl+C
  stops the reading and is R's own interrupt.
}
\value{
  A data frame with one row per row line taken, in the file's order, and the
  columns of \code{biomasse --convert-table}: \code{Lauf} (the run: 1 for
  the rows after the first header line, 2 after the second, ...),
  \code{Zeile} (the line number in the file), \code{Plot_Name} (UTF-8),
  \code{Periode}, the 90 values in tonnes named as by
  \code{\link{run_batch}} (\code{G_t} ... \code{Lbh_Fst_Bg_t}; \code{Inf},
  \code{-Inf}, \code{NaN} for the non-finite ones) and \code{Laufzeit_s}.
  Attributes: \code{"not_taken"}, a data frame of the lines not taken
  (\code{line}, \code{reason}), and \code{"runs"}, the number of runs.
}
\examples{
old <- read_result_table(system.file("extdata", "Zdatei_schreiben.txt", package = "biomasse"))
table(old$Lauf)
attr(old, "not_taken")
old[old$Plot_Name == "Plot_00001" & old$Periode == 11, c("Lauf", "G_t", "G_Ag_t", "G_Bg_t")]
}
