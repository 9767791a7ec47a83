# Reads a CSV file of biomasse as a user would, with read.csv's defaults,
# and writes what R made of it to standard output, tab-separated:
#   names  <the column names>
#   types  <the class of each column>
#   rows   <the number of rows>
# then one line per row, numbers with 17 significant digits ("Inf", "NaN").
# With "semikolon" after FILE it reads the spreadsheet dialect as the
# documentation says: read.csv2 (";" and decimal commas), the byte-order mark
# passed over, "#ZAHL!" as NA.
# Usage: Rscript read_with_r.R FILE [semikolon]
args <- commandArgs(trailingOnly = TRUE)
if (length(args) > 1 && args[2] == "semikolon") {
  table <- read.csv2(args[1], fileEncoding = "UTF-8-BOM", na.strings = "#ZAHL!")
} else {
  table <- read.csv(args[1])
}
cat("names", names(table), sep = "\t")
cat("\n")
cat("types", vapply(table, function(column) class(column)[1], ""), sep = "\t")
cat("\n")
cat("rows", nrow(table), sep = "\t")
cat("\n")
text <- lapply(table, function(column) {
  if (is.double(column)) sprintf("%.17g", column) else as.character(column)
})
writeLines(do.call(paste, c(text, sep = "\t")), useBytes = TRUE)
