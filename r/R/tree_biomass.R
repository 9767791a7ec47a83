#' @noRd
precision_arg <- function(precision) {
  match.arg(precision, c("legacy", "double"))
}

tree_biomass <- function(species, diameter, height, precision = c("legacy", "double")) {
  precision <- precision_arg(precision)
  if (!is.numeric(species) && !is.logical(species)) {
    stop(sprintf("species muss ein numerischer Vektor der Baumartengruppen %s sein", .Call(biomasse_species_codes)),
         call. = FALSE)
  }
  if (!is.numeric(diameter) && !is.logical(diameter)) stop("diameter muss numerisch sein (cm)", call. = FALSE)
  if (!is.numeric(height) && !is.logical(height)) stop("height muss numerisch sein (m)", call. = FALSE)
  lengths <- c(length(species), length(diameter), length(height))
  n <- if (any(lengths == 0L)) 0L else max(lengths)
  if (n > 0L && any(n %% lengths != 0L)) {
    stop("species, diameter und height m\u00fcssen gleich lang sein (oder die L\u00e4nge 1 haben)", call. = FALSE)
  }
  # A code that is no whole number of a species group is none.
  code <- suppressWarnings(as.integer(species))
  code[!is.na(code) & code != species] <- 0L
  code[is.na(code) & !is.na(species)] <- 0L
  result <- .Call(biomasse_tree_biomass, code, as.double(diameter), as.double(height), precision)
  # One warning for all trees without values: which and how many.
  trees <- function(n) if (n == 1) "1 Baum" else sprintf("%d B\u00e4ume", as.integer(n))
  without <- c(
    if (result$invalid_species > 0) {
      sprintf("%s ohne g\u00fcltige Baumartengruppe (%s)", trees(result$invalid_species), .Call(biomasse_species_codes))
    },
    if (result$missing > 0) sprintf("%s mit fehlender Art, fehlendem Durchmesser oder fehlender H\u00f6he",
                                    trees(result$missing)))
  if (length(without) > 0) warning(paste0(paste(without, collapse = ", "), ": Ag und Bg sind NA"), call. = FALSE)
  if (result$non_finite > 0) {
    warning(paste0(trees(result$non_finite), " ohne endliche Biomasse (Durchmesser oder H\u00f6he <= 0): ",
                   "Ag oder Bg ist Inf, -Inf oder NaN, wie das Programm sie rechnet"), call. = FALSE)
  }
  data.frame(Ag_kg = result$Ag_kg, Bg_kg = result$Bg_kg)
}
