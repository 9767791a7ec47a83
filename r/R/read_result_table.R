read_result_table <- function(path) {
  path <- path.expand(check_string(path, "path"))
  result <- .Call(biomasse_read_result_table, path)
  if (result$kind == "interrupted") resignal_interrupt()
  if (result$kind != "ok") stop_biomasse(result$kind, result$error)
  table <- as.data.frame(result$columns, stringsAsFactors = FALSE, optional = TRUE)
  not_taken <- data.frame(line = result$issue_lines, reason = result$issue_reasons, stringsAsFactors = FALSE)
  not_taken <- not_taken[!result$issue_run_start, , drop = FALSE]
  rownames(not_taken) <- NULL
  attr(table, "not_taken") <- not_taken
  attr(table, "runs") <- result$runs
  reasons <- result$issue_reasons
  for (reason in utils::head(reasons, 20L)) warn_biomasse(reason)
  if (length(reasons) > 20L) {
    warn_biomasse(sprintf("... und %d weitere Zeilen, siehe attr(x, \"not_taken\")", length(reasons) - 20L))
  }
  table
}
