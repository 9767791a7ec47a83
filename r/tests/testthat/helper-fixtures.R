# The fixtures: a data directory with three plots, a file with odd lines (a
# species code 0, a line passed over, a zero diameter) under a name with an
# umlaut and a comma, a file without tree lines, a desktop.ini and an old
# result table; and the tables the program writes over it
# (fixtures/expected, made by script/update-r-fixtures with their numbers as
# hexadecimal floats, which R reads exactly).
fixture <- function(...) test_path("fixtures", ...)

# A fresh copy of the data directory, as script/update-r-fixtures makes it,
# removed when the calling test ends.
fixture_data <- function(env = parent.frame()) {
  dir <- withr::local_tempdir("biomasse-daten-", .local_envir = env)
  file.copy(list.files(fixture("Data"), full.names = TRUE), dir)
  file.rename(file.path(dir, "odd.txt"), file.path(dir, "S\u00fcd, 1.txt"))
  dir
}

# A column as text for the comparison: numbers as hexadecimal floats
# (sprintf("%a"), "NA" for a missing one), everything else as the CSV has it
# (a missing text or factor level as the empty field).
as_compared <- function(x) {
  if (is.double(x)) return(sprintf("%a", x))
  x <- as.character(x)
  x[is.na(x)] <- ""
  x
}

# The program's table: the CSV's fields as text, the number columns read
# from their hexadecimal floats.
expected_table <- function(name, frame) {
  table <- utils::read.csv(fixture("expected", paste0(name, ".csv")), colClasses = "character",
                           na.strings = character(), check.names = FALSE, encoding = "UTF-8")
  for (column in names(table)) {
    if (is.double(frame[[column]])) {
      text <- table[[column]]
      table[[column]] <- ifelse(text == "", NA_real_, suppressWarnings(as.numeric(text)))
    }
  }
  table
}

# The R table has the program's columns, rows and values, bit for bit.
expect_same_table <- function(frame, name) {
  expected <- expected_table(name, frame)
  expect_identical(names(frame), names(expected))
  expect_identical(nrow(frame), nrow(expected))
  for (column in names(expected)) {
    same <- as_compared(frame[[column]]) == as_compared(expected[[column]])
    expect(all(same), sprintf("%s, Spalte %s: %d von %d Werten anders, zuerst in Zeile %d: %s statt %s", name, column,
                              sum(!same), length(same), which(!same)[1], as_compared(frame[[column]])[!same][1],
                              as_compared(expected[[column]])[!same][1]))
  }
}

# The bundled example plots.
data_dir <- function() system.file("extdata", "Data", package = "biomasse")
