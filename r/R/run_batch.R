# The areas as the C++ side takes them: none, one number, by name (a named
# numeric vector, or a data frame of a name column and an area column), or
# the path of an area table.
area_arguments <- function(areas) {
  none <- list(kind = "none", one = NA_real_, names = character(), values = double(), path = "")
  if (is.null(areas)) return(none)
  if (is.data.frame(areas)) {
    if (ncol(areas) != 2L || !(is.character(areas[[1]]) || is.factor(areas[[1]])) || !is.numeric(areas[[2]])) {
      stop_biomasse("usage", paste0("areas als Tabelle braucht zwei Spalten: den Namen der Fl\u00e4che ",
                                    "(Text) und ihre Fl\u00e4che in Hektar (Zahl)."))
    }
    areas <- stats::setNames(as.double(areas[[2]]), as.character(areas[[1]]))
  }
  if (is.character(areas)) {
    none$kind <- "table"
    none$path <- path.expand(check_string(areas, "areas"))
    return(none)
  }
  if (!is.numeric(areas)) {
    stop_biomasse("usage", paste0("areas muss NULL sein, eine Fl\u00e4che in Hektar, ein benannter ",
                                  "numerischer Vektor, eine Tabelle (Name, Fl\u00e4che) oder der Pfad einer ",
                                  "Fl\u00e4chentabelle."))
  }
  if (is.null(names(areas))) {
    none$kind <- "one"
    none$one <- check_number(areas, "areas")
    return(none)
  }
  if (anyNA(names(areas))) stop_biomasse("usage", "areas: jeder Eintrag braucht einen Namen (NA ist keiner).")
  none$kind <- "by_name"
  none$names <- enc2utf8(names(areas))
  none$values <- as.double(areas)
  none
}

# One run of the program's code inside R: the table as a data frame with the
# run's record as attribute "biomasse", the warnings as biomasse_warnings,
# a failure as biomasse_error, Ctrl+C as R's interrupt.
call_batch <- function(data_dir, table, areas, precision, jobs, max_files) {
  data_dir <- path.expand(check_string(data_dir, "data_dir"))
  precision <- check_string(precision[1], "precision")
  jobs <- check_number(jobs, "jobs", null_ok = TRUE)
  max_files <- check_number(max_files, "max_files")
  area <- area_arguments(areas)
  result <- .Call(biomasse_run_batch, data_dir, table, precision, jobs, max_files, area$kind, area$one,
                  area$names, area$values, area$path)
  if (is.null(result)) stop_biomasse("exhausted", .Call(biomasse_out_of_memory))
  for (message in result$warnings) warn_biomasse(message)
  if (result$kind == "interrupted") resignal_interrupt()
  if (result$kind != "ok") stop_biomasse(result$kind, result$message)
  frame <- result$table
  attr(frame, "biomasse") <- run_record(result$record)
  frame
}

# The record as the C++ side lists it, in R's shapes.
run_record <- function(r) {
  counts <- r$counts
  structure(class = "biomasse_run_info", list(
    format = r$facts[1], precision = r$facts[2], version = r$facts[3], data_dir = r$facts[4],
    started_at = r$facts[5],
    files_processed = counts[1], files_skipped = counts[2], files_left_out = counts[3], max_files = counts[4],
    rows = counts[5],
    skipped = data.frame(path = r$skipped_path, reason = r$skipped_reason, stringsAsFactors = FALSE),
    without_tree_lines = r$without_tree_lines,
    diagnostics = data.frame(file = r$diagnostic_file, kind = r$diagnostic_kind, first_line = r$diagnostic_first_line,
                             count = r$diagnostic_count, stringsAsFactors = FALSE),
    areas = data.frame(Datei = r$area_file, Flaeche_ha = r$area_ha, stringsAsFactors = FALSE)))
}

run_batch <- function(data_dir = "Data", format = c("wide", "long"), areas = NULL,
                      precision = c("legacy", "double"), jobs = NULL, max_files = 2500) {
  format <- check_string(format[1], "format")
  call_batch(data_dir, format, areas, precision, jobs, max_files)
}

tree_rows <- function(data_dir = "Data", areas = NULL, precision = c("legacy", "double"), jobs = NULL,
                      max_files = 2500) {
  call_batch(data_dir, "trees", areas, precision, jobs, max_files)
}

run_info <- function(x) {
  info <- attr(x, "biomasse", exact = TRUE)
  if (is.null(info)) {
    stop_biomasse("usage", "x ist kein Ergebnis von run_batch() oder tree_rows().")
  }
  info
}

print.biomasse_run_info <- function(x, ...) {
  cat(sprintf("Biomasse %s, %s, Genauigkeit %s, %s\n", x$version, x$format, x$precision, x$started_at))
  cat(sprintf("Datenverzeichnis: %s\n", x$data_dir))
  cat(sprintf("%.0f Dateien verarbeitet, %.0f \u00fcbersprungen, %.0f ohne Baumzeilen, %.0f nicht gelesen (max_files %.0f); %.0f Zeilen\n",
              x$files_processed, x$files_skipped, length(x$without_tree_lines), x$files_left_out, x$max_files,
              x$rows))
  if (nrow(x$diagnostics) > 0) cat(sprintf("%d Hinweise zu Dateien (siehe $diagnostics)\n", nrow(x$diagnostics)))
  invisible(x)
}

species_groups <- function() {
  groups <- .Call(biomasse_species_groups)
  data.frame(code = groups$code, name = groups$name, abbreviation = groups$abbreviation, stringsAsFactors = FALSE)
}
