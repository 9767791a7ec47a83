# The R package gives bit for bit the program's numbers: for the bundled
# examples and a generated set of plots, run_batch (wide and long, both
# precisions), tree_rows and read_result_table against the CSV files that
# biomasse --format csv / long, --trees and --convert-table write, read back
# with read.csv and the column types of their description (FILE.json; the
# per-tree file and the converted table have none, so the package's types).
#
# R's own reading of decimal numbers (read.csv, as.numeric) is not correctly
# rounded: for some of the CSV's 16- and 17-digit numbers it gives the double
# next to the one written. So the number columns are first rewritten by
# Python, whose float() is correctly rounded, as hexadecimal floats, which R
# reads exactly; the test also counts how often read.csv alone is one off.
#   Rscript tests/r/same_numbers.R BIOMASSE PLOTGEN EXAMPLES_DIR LIBRARY PYTHON
args <- commandArgs(trailingOnly = TRUE)
biomasse_program <- args[1]
plotgen <- args[2]
examples <- args[3]
library(biomasse, lib.loc = args[4])
python <- args[5]

scratch <- tempfile("biomasse-same-")
dir.create(scratch)
generated <- file.path(scratch, "Generiert")
dir.create(generated)
stopifnot(system2(plotgen, c(shQuote(generated), "300", "7")) == 0)
examples_copy <- file.path(scratch, "Beispiele")
dir.create(examples_copy)
invisible(file.copy(list.files(examples, full.names = TRUE), examples_copy))
unlink(file.path(examples_copy, "Zdatei_schreiben.txt"))

run_program <- function(...) {
  status <- system2(biomasse_program, c("--display", "none", "-q", ...), stdout = FALSE)
  if (status != 0) stop("biomasse ", paste(...), ": Exit-Status ", status)
}

# The classes of read.csv for a description's types.
classes_of <- function(json) {
  text <- paste(readLines(json, encoding = "UTF-8", warn = FALSE), collapse = "\n")
  types <- regmatches(text, gregexpr('"type": "[a-z]+"', text))[[1]]
  types <- sub('"type": "([a-z]+)"', "\\1", types)
  unname(c(string = "character", integer = "integer", number = "numeric", boolean = "logical")[types])
}

hex_script <- "
import csv, sys
rows = csv.reader(open(sys.argv[1], newline='', encoding='utf-8'))
out = csv.writer(open(sys.argv[2], 'w', newline='', encoding='utf-8'), lineterminator='\\r\\n')
numbers = set(int(i) for i in sys.argv[3].split(',') if i)
def hexed(text):
    if text in ('', 'Inf', '-Inf', 'NaN'):
        return text
    return float(text).hex()
out.writerow(next(rows))
for row in rows:
    out.writerow([hexed(f) if i in numbers else f for i, f in enumerate(row)])
"
off_by_read_csv <- 0

# The classes of read.csv for the package's columns: a factor is the CSV's text.
column_classes <- function(df) vapply(df, function(x) if (is.factor(x)) "character" else class(x)[1], "")

read_back <- function(csv, classes) {
  exact <- paste0(csv, ".hex")
  numbers <- paste(which(classes == "numeric") - 1L, collapse = ",")
  stopifnot(system2(python, c("-c", shQuote(hex_script), shQuote(csv), shQuote(exact), numbers)) == 0)
  table <- read.csv(exact, colClasses = classes, encoding = "UTF-8", check.names = FALSE)
  direct <- read.csv(csv, colClasses = classes, encoding = "UTF-8", check.names = FALSE)
  for (name in names(table)[classes == "numeric"]) {
    off_by_read_csv <<- off_by_read_csv + sum(table[[name]] != direct[[name]], na.rm = TRUE)
  }
  table
}

# The factors (Gruppe, Baeume, Teil) as the CSV's texts, a missing level as
# its empty field.
plain <- function(df) {
  attributes(df) <- attributes(df)[c("names", "row.names", "class")]
  df[] <- lapply(df, function(x) if (is.factor(x)) ifelse(is.na(x), "", as.character(x)) else x)
  rownames(df) <- NULL
  df
}

compare <- function(what, ours, theirs) {
  ours <- plain(ours)
  theirs <- plain(theirs)
  if (!identical(ours, theirs)) {
    for (name in names(ours)) {
      if (!identical(ours[[name]], theirs[[name]])) {
        differ <- which(ours[[name]] != theirs[[name]] | is.na(ours[[name]]) != is.na(theirs[[name]]))
        message(what, ": Spalte ", name, " weicht in ", length(differ), " Zeilen ab, erste: ",
                format(ours[[name]][differ[1]], digits = 17), " statt ", format(theirs[[name]][differ[1]], digits = 17))
      }
    }
    stop(what, ": nicht identisch")
  }
  message(what, ": identisch (", nrow(ours), " Zeilen)")
}

for (data_dir in c(examples_copy, generated)) {
  for (precision in c("legacy", "double")) {
    label <- paste(basename(data_dir), precision)
    wide_csv <- file.path(scratch, "breit.csv")
    long_csv <- file.path(scratch, "lang.csv")
    trees_csv <- file.path(scratch, "baeume.csv")
    run_program("--precision", precision, "--format", "csv", "-o", wide_csv, "--trees", trees_csv, data_dir)
    run_program("--precision", precision, "--format", "long", "-o", long_csv, data_dir)
    compare(paste(label, "breit"), run_batch(data_dir, precision = precision, jobs = 2),
            read_back(wide_csv, classes_of(paste0(wide_csv, ".json"))))
    compare(paste(label, "lang"), run_batch(data_dir, format = "long", precision = precision, jobs = 2),
            read_back(long_csv, classes_of(paste0(long_csv, ".json"))))
    ours <- tree_rows(data_dir, precision = precision, jobs = 2)
    compare(paste(label, "B\u00e4ume"), ours, read_back(trees_csv, column_classes(ours)))
    counted <- ours[ours$zaehlt, ]
    single <- tree_biomass(counted$Baumart, counted$Durchmesser_cm, counted$Hoehe_m, precision = precision)
    compare(paste(label, "Einzelb\u00e4ume"), single, data.frame(Ag_kg = counted$Ag_kg, Bg_kg = counted$Bg_kg))
  }
}

# An archive: two runs of the program and a third one torn, converted by the
# program and read by the package.
table <- file.path(scratch, "Zdatei_schreiben.txt")
run_program("-o", table, examples_copy)
run_program("-o", table, examples_copy)
bytes <- readBin(table, "raw", file.size(table))
con <- file(table, "ab")
writeBin(bytes[1:(length(bytes) %/% 3)], con)
close(con)
converted <- file.path(scratch, "archiv.csv")
status <- system2(biomasse_program, c("--convert-table", shQuote(table), "-o", shQuote(converted)), stderr = FALSE)
stopifnot(status == 0)
ours <- suppressWarnings(read_result_table(table))
stopifnot(nrow(attr(ours, "not_taken")) == 1, attr(ours, "runs") == 3)
compare("Ergebnistabelle", ours, read_back(converted, column_classes(ours)))
message("read.csv allein: ", off_by_read_csv, " Werte um eine Stelle daneben (R rundet beim Lesen nicht korrekt)")
unlink(scratch, recursive = TRUE)
