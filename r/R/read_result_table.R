read_result_table <- function(path) {
  if (!is.character(path) || length(path) != 1L || is.na(path)) {
    stop("path muss ein Dateiname sein", call. = FALSE)
  }
  result <- .Call(biomasse_read_result_table, path.expand(path))
  if (!is.null(result$error)) stop(result$error, call. = FALSE)
  table <- as.data.frame(result$columns, stringsAsFactors = FALSE, optional = TRUE)
  not_taken <- data.frame(line = result$issue_lines, reason = result$issue_reasons, stringsAsFactors = FALSE)
  not_taken <- not_taken[!result$issue_run_start, , drop = FALSE]
  rownames(not_taken) <- NULL
  attr(table, "not_taken") <- not_taken
  attr(table, "runs") <- result$runs
  reasons <- result$issue_reasons
  for (reason in utils::head(reasons, 20L)) warning(reason, call. = FALSE)
  if (length(reasons) > 20L) {
    warning(sprintf("... und %d weitere Zeilen, siehe attr(x, \"not_taken\")", length(reasons) - 20L), call. = FALSE)
  }
  table
}
