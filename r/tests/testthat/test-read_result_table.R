old_table <- function() system.file("extdata", "Zdatei_schreiben.txt", package = "biomasse")

test_that("an old table of three runs and a torn last line reads into one data frame, the torn line reported", {
  expect_warning(table <- read_result_table(old_table()), "Zeile 49: abgerissene Zeile")
  expect_equal(attr(table, "runs"), 3)
  expect_equal(as.vector(table(table$Lauf)), c(22, 22, 1))
  expect_equal(attr(table, "not_taken")$line, 49)
  expect_equal(names(table)[1:5], c("Lauf", "Zeile", "Plot_Name", "Periode", "G_t"))
  expect_equal(ncol(table), 95)
  expect_type(table$Zeile, "integer")
  expect_equal(table$Zeile, c(2:23, 25:46, 48))
  last <- table[nrow(table), ]
  expect_identical(last$Plot_Name, "L\u00e4rche_3")
  expect_identical(Encoding(last$Plot_Name), "UTF-8")
  expect_identical(last$G_t, Inf)
  expect_true(is.nan(last$G_Ag_t))
  # The same plot and period in the first two runs: the same values.
  first <- table[table$Lauf == 1, -(1:2)]
  second <- table[table$Lauf == 2, -(1:2)]
  rownames(first) <- rownames(second) <- NULL
  expect_identical(first[, names(first) != "Laufzeit_s"], second[, names(second) != "Laufzeit_s"])
})

test_that("a table's values are the batch run's rounded to the table's six digits", {
  data_dir <- system.file("extdata", "Data", package = "biomasse")
  table <- suppressWarnings(read_result_table(old_table()))
  wide <- suppressWarnings(run_batch(data_dir, max_files = 2, jobs = 1))
  values <- names(wide)[-(1:3)]
  first <- table[table$Lauf == 1, values]
  expect_equal(unname(unlist(first)), unname(unlist(wide[, values])), tolerance = 5e-6)
})

test_that("a file without a header line is no result table, and a missing file is an error", {
  plot <- file.path(system.file("extdata", "Data", package = "biomasse"), "Plot_00001.txt")
  expect_error(read_result_table(plot), "keine Ergebnistabelle")
  expect_error(read_result_table(file.path(tempdir(), "fehlt.txt")), "kann nicht gelesen werden")
})
