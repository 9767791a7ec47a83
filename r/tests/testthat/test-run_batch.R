test_that("run_batch and tree_rows give the program's CSV tables, rows and values bit for bit", {
  data <- fixture_data()
  by_name <- c("Plot_00001.txt" = 0.5, "Plot_00002" = 0.1, "Plot_00003.txt" = 3, "S\u00fcd, 1.txt" = 0.04)
  cases <- list(
    wide = function() run_batch(data, jobs = 2),
    wide_double = function() run_batch(data, precision = "double", jobs = 1),
    wide_areas = function() run_batch(data, areas = fixture("flaechen.csv")),
    wide_areas = function() run_batch(data, areas = by_name, jobs = 3),
    wide_areas = function() run_batch(data, areas = data.frame(Name = names(by_name), ha = unname(by_name))),
    long = function() run_batch(data, "long", jobs = 2),
    long_area = function() run_batch(data, format = "long", areas = 0.25),
    trees = function() tree_rows(data, jobs = 2),
    trees_double = function() tree_rows(data, precision = "double", areas = 2)
  )
  for (i in seq_along(cases)) {
    expect_same_table(suppressWarnings(cases[[i]]()), names(cases)[i])
  }
  # The CSV's rows and nothing else: none for the file without tree lines,
  # the desktop.ini and the old table.
  wide <- suppressWarnings(run_batch(data))
  expect_identical(unique(wide$Datei), c("Plot_00001.txt", "Plot_00002.txt", "Plot_00003.txt", "S\u00fcd, 1.txt"))
  expect_identical(Encoding(wide$Datei[34]), "UTF-8")
})

test_that("the long table's rows are the wide table's values, each with its group, trees and part", {
  data <- fixture_data()
  wide <- suppressWarnings(run_batch(data, areas = 0.5))
  long <- suppressWarnings(run_batch(data, "long", areas = 0.5))
  expect_identical(long$Wert_t_ha, as.vector(t(as.matrix(wide[, -(1:4)]))))
  expect_identical(unique(long$Spalte), names(wide)[-(1:4)])
  # Each value's column name spells its group, tree set and part.
  prefix <- c(Gesamt = "G", setNames(species_groups()$abbreviation, species_groups()$name))
  parts <- c(gesamt = "", Ag = "_Ag", Bg = "_Bg")
  trees <- c(alle = "", Toth = "_Toth", Fst = "_Fst")
  spelt <- paste0(prefix[as.character(long$Gruppe)], trees[as.character(long$Baeume)],
                  parts[as.character(long$Teil)], "_t_ha")
  spelt <- sub("^L\u00e4", "Lae", spelt)
  expect_identical(spelt, long$Spalte)
})

test_that("groups, tree sets and parts are ordered factors in code order", {
  data <- fixture_data()
  long <- suppressWarnings(run_batch(data, "long", max_files = 3))
  trees <- suppressWarnings(tree_rows(data))
  groups <- species_groups()
  expect_identical(groups$code, 1:9)
  expect_identical(groups$name, c("Fichte", "Tanne", "Kiefer", "L\u00e4rche", "Buche", "Eiche", "Douglasie",
                                  "Edellaubholz", "Laubholz"))
  expect_identical(groups$abbreviation, c("Fi", "Ta", "Ki", "L\u00e4", "Bu", "Ei", "Dgl", "ELbh", "Lbh"))
  expect_true(is.ordered(long$Gruppe))
  expect_identical(levels(long$Gruppe), c("Gesamt", groups$name))
  expect_identical(levels(long$Baeume), c("alle", "Toth", "Fst"))
  expect_identical(levels(long$Teil), c("gesamt", "Ag", "Bg"))
  expect_true(is.ordered(trees$Gruppe))
  expect_identical(levels(trees$Gruppe), groups$name)
  # A code outside 1 to 9 has no group.
  expect_true(all(is.na(trees$Gruppe[trees$Baumart == 0])))
  expect_identical(as.integer(trees$Gruppe[trees$Baumart %in% 1:9]), trees$Baumart[trees$Baumart %in% 1:9])
})

test_that("run_info holds the run's record: processed, skipped, without tree lines, left out, diagnostics, areas", {
  data <- fixture_data()
  wide <- suppressWarnings(run_batch(data, areas = 0.5, precision = "double", max_files = 6))
  info <- run_info(wide)
  expect_s3_class(info, "biomasse_run_info")
  # Listed: LIESMICH.txt, desktop.ini, Plot_00001..3, S\u00fcd, Zdatei_alt.txt: the first six read.
  expect_identical(info$files_processed, 6)
  expect_identical(info$files_skipped, 0)
  expect_identical(info$files_left_out, 1)
  expect_identical(info$max_files, 6)
  expect_identical(info$rows, nrow(wide) + 0)
  expect_identical(basename(info$without_tree_lines), c("desktop.ini", "LIESMICH.txt"))
  expect_identical(info$precision, "double")
  expect_identical(info$format, "wide")
  expect_match(info$version, "^[0-9]+\\.[0-9]+")
  expect_identical(info$areas$Flaeche_ha, rep(0.5, 4))
  odd <- info$diagnostics[info$diagnostics$file == "S\u00fcd, 1.txt", ]
  expect_identical(odd$first_line[odd$kind == "Baumartencode au\u00dferhalb 1 bis 9"], 3)

  all <- suppressWarnings(run_batch(data))
  info <- run_info(all)
  expect_identical(info$files_skipped, 1)
  expect_identical(basename(info$skipped$path), "Zdatei_alt.txt")
  expect_match(info$skipped$reason, "Ergebnistabelle")
  expect_output(print(info), "6 Dateien verarbeitet, 1 \u00fcbersprungen, 2 ohne Baumzeilen")
})

test_that("arguments are checked by the program's rules, with German messages naming them", {
  data <- fixture_data()
  cases <- list(
    list(quote(run_batch(data, max_files = Inf)), "usage", "^max_files erwartet eine ganze Zahl von 0 bis 9007199254740992, nicht \u201eInf\u201c"),
    list(quote(run_batch(data, max_files = 1e20)), "usage", "^max_files erwartet .*1e\\+20"),
    list(quote(run_batch(data, max_files = 2^63)), "usage", "^max_files erwartet"),
    list(quote(run_batch(data, max_files = -1)), "usage", "^max_files erwartet"),
    list(quote(run_batch(data, max_files = 2.5)), "usage", "^max_files erwartet"),
    list(quote(run_batch(data, max_files = NA)), "usage", "^max_files muss eine Zahl sein"),
    list(quote(run_batch(data, max_files = "10")), "usage", "^max_files muss eine Zahl sein"),
    list(quote(run_batch(data, jobs = 0)), "usage", "^jobs erwartet eine ganze Zahl von 1 bis 1024, nicht \u201e0\u201c"),
    list(quote(run_batch(data, jobs = 1025)), "usage", "^jobs erwartet"),
    list(quote(run_batch(data, jobs = 1:2)), "usage", "^jobs muss eine Zahl sein"),
    list(quote(run_batch(data, precision = "single")), "usage", "^precision erwartet legacy oder double"),
    list(quote(run_batch(data, format = "csv")), "usage", "^format erwartet wide oder long"),
    list(quote(run_batch(c(data, data))), "usage", "^data_dir muss ein Text sein"),
    list(quote(run_batch(data, areas = 0)), "usage", "^areas erwartet eine Fl\u00e4che in Hektar"),
    list(quote(run_batch(data, areas = -2)), "usage", "^areas erwartet"),
    list(quote(run_batch(data, areas = c(a = 1, a = 2))), "usage", "^areas: \u201ea\u201c steht mehr als einmal da"),
    list(quote(run_batch(data, areas = c(a = 1, b = NA))), "usage", "^areas: die Fl\u00e4che von \u201eb\u201c muss"),
    list(quote(run_batch(data, areas = list(1))), "usage", "^areas muss NULL sein"),
    list(quote(run_batch(data, areas = c(Plot_00001 = 1))), "input", "keine Fl\u00e4che f\u00fcr 3 Dateien"),
    list(quote(run_batch(data, areas = file.path(data, "fehlt.csv"))), "input", "fehlt\\.csv"),
    list(quote(run_batch(file.path(data, "fehlt"))), "input", "^Das Datenverzeichnis \u201e.*fehlt\u201c kann nicht gelesen werden"),
    list(quote(read_result_table(file.path(data, "fehlt.txt"))), "input", "^Die Ergebnistabelle \u201e.*fehlt\\.txt\u201c kann nicht gelesen werden"),
    list(quote(read_result_table(file.path(data, "LIESMICH.txt"))), "input", "ist keine Ergebnistabelle")
  )
  for (case in cases) {
    condition <- tryCatch(suppressWarnings(eval(case[[1]])), error = function(e) e)
    label <- deparse(case[[1]])
    expect_s3_class(condition, paste0("biomasse_", case[[2]], "_error"))
    expect_s3_class(condition, "biomasse_error")
    expect_match(conditionMessage(condition), case[[3]], label = label)
    expect_false(grepl("^Fehler", conditionMessage(condition)), label = label)
    expect_null(conditionCall(condition))
  }
  expect_identical(list.files(data, pattern = "Zdatei_schreiben|\\.json$"), character())
})

test_that("the run's warnings are biomasse_warnings without a prefix", {
  data <- fixture_data()
  warnings <- list()
  withCallingHandlers(run_batch(data), warning = function(w) {
    warnings[[length(warnings) + 1]] <<- w
    invokeRestart("muffleWarning")
  })
  expect_gt(length(warnings), 1)
  for (w in warnings) {
    expect_s3_class(w, "biomasse_warning")
    expect_false(grepl("^Warnung", conditionMessage(w)))
  }
  texts <- vapply(warnings, conditionMessage, "")
  expect_true(any(grepl("Zdatei_alt\\.txt", texts)))
  expect_true(any(grepl("LIESMICH\\.txt.* keine Baumzeile .*keine Zeilen in der Tabelle", texts)))
})

test_that("Ctrl+C is R's own interrupt, within 0.2 s, and R goes on", {
  skip_on_cran()
  skip_on_os("windows")
  data <- withr::local_tempdir("biomasse-strg-c-")
  # Plots of some 13,000 trees, the lines in period order: a run of a few seconds.
  plot <- readLines(fixture("Data", "Plot_00001.txt"))
  trees <- rep(plot[-1], 40)
  big <- c(plot[1], trees[order(as.integer(substr(trees, 1, 6)))])
  writeLines(big, file.path(data, "Plot_00001.txt"))
  # 3,000 names of the one file: hard links, read as 3,000 plots.
  linked <- file.link(file.path(data, "Plot_00001.txt"), file.path(data, sprintf("Plot_%05d.txt", 2:3000)))
  skip_if_not(all(linked), "keine harten Verkn\u00fcpfungen")
  full <- system.time(suppressWarnings(run_batch(data, jobs = 1, max_files = 300)))[["elapsed"]] * 10
  skip_if(full < 1, "der Lauf ist zu kurz f\u00fcr eine Unterbrechung")

  system(sprintf("(sleep 0.3; kill -INT %d) >/dev/null 2>&1 &", Sys.getpid()))
  started <- Sys.time()
  caught <- NULL
  outcome <- tryCatch(run_batch(data, jobs = 1, max_files = 3000), interrupt = function(i) {
    caught <<- Sys.time()
    "unterbrochen"
  })
  expect_identical(outcome, "unterbrochen")
  latency <- as.numeric(difftime(caught, started, units = "secs")) - 0.3
  expect_lt(latency, 0.2)
  if (nzchar(Sys.getenv("BIOMASSE_SHOW_LATENCY"))) message(sprintf("Strg+C nach %.3f s beantwortet", latency))
  # R and the package go on.
  expect_identical(nrow(suppressWarnings(run_batch(data, jobs = 1, max_files = 2))), 22L)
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
