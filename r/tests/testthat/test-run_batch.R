data_dir <- function() system.file("extdata", "Data", package = "biomasse")

test_that("the in-process run has the wide table's columns, one row per file and period", {
  wide <- run_batch(data_dir(), jobs = 2)
  files <- length(list.files(data_dir()))
  expect_equal(nrow(wide), 11 * files)
  expect_equal(ncol(wide), 93)
  expect_equal(names(wide)[1:6], c("Datei", "Plot_Name", "Periode", "G_t", "G_Ag_t", "G_Bg_t"))
  expect_equal(names(wide)[93], "Lbh_Fst_Bg_t")
  expect_equal(wide$Periode, rep(1:11, files))
  expect_equal(unique(wide$Datei), sort(list.files(data_dir())))
  expect_equal(attr(wide, "files"), files)
  # The totals are the sums of their parts.
  expect_equal(wide$G_t, wide$G_Ag_t + wide$G_Bg_t, tolerance = 1e-6)
  expect_identical(run_batch(data_dir(), jobs = 1), wide)
})

test_that("the long form holds the wide form's values, one row per value", {
  wide <- suppressWarnings(run_batch(data_dir(), max_files = 2, jobs = 2))
  long <- suppressWarnings(run_batch(data_dir(), format = "long", max_files = 2, jobs = 2))
  expect_equal(names(long), c("Datei", "Plot_Name", "Periode", "Gruppe", "Baeume", "Teil", "Spalte", "Wert_t"))
  expect_equal(nrow(long), 2 * 11 * 90)
  expect_identical(long$Wert_t, as.vector(t(as.matrix(wide[, -(1:3)]))))
  expect_identical(unique(long$Spalte), names(wide)[-(1:3)])
  expect_true("L\u00e4rche" %in% long$Gruppe)
})

test_that("the run's warnings become R warnings and its failure an error, with nothing written", {
  dir <- file.path(tempdir(), "biomasse-warnings")
  dir.create(dir, showWarnings = FALSE)
  on.exit(unlink(dir, recursive = TRUE))
  # Two trees of an example plot, the second with the species code 0.
  lines <- readLines(file.path(data_dir(), "Plot_00001.txt"))[1:3]
  substr(lines[3], 17, 17) <- "0"
  writeLines(lines, file.path(dir, "a.txt"))
  dir.create(file.path(dir, "unterordner"))
  expect_warning(expect_warning(wide <- run_batch(dir, jobs = 1), "Baumart|Baumartencode|Art"), "Verzeichnis")
  expect_equal(nrow(wide), 11)
  expect_equal(sort(list.files(dir)), c("a.txt", "unterordner"))
  expect_error(run_batch(file.path(dir, "fehlt"), jobs = 1), "fehlt")
  # The run's message as it is: R itself says that it is an error.
  failure <- tryCatch(run_batch(file.path(dir, "fehlt"), jobs = 1), error = conditionMessage)
  expect_match(failure, "^Das Datenverzeichnis")
  expect_error(run_batch(dir, jobs = 0.5), "jobs")
})

test_that("a gap between periods is an R warning naming the file and the periods; its rows stay zeros", {
  dir <- file.path(tempdir(), "biomasse-gap")
  dir.create(dir, showWarnings = FALSE)
  on.exit(unlink(dir, recursive = TRUE))
  # An example plot without its lines of period 5.
  lines <- readLines(file.path(data_dir(), "Plot_00001.txt"))
  periods <- suppressWarnings(as.integer(substr(lines, 1, 6)))
  writeLines(lines[is.na(periods) | periods != 5], file.path(dir, "Luecke.txt"))
  expect_warning(wide <- run_batch(dir, jobs = 1), "Luecke.txt.*Periode 5 hat keine gez\u00e4hlte Baumzeile")
  expect_equal(wide$G_t[wide$Periode == 5], 0)
  expect_true(all(wide$G_t[wide$Periode != 5] > 0))
})
