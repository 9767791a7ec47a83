# Makes the group column of a long table an ordered factor from its
# description, with the lines docs/r-and-pandas.md shows, and writes the
# factor's levels, one a line, then the groups of the first rows after
# sorting by the factor.
# Usage: Rscript ordered_groups.R FILE
args <- commandArgs(trailingOnly = TRUE)
lang <- read.csv(args[1])
felder <- jsonlite::fromJSON(paste0(args[1], ".json"))$schema$fields
lang$Gruppe <- factor(lang$Gruppe, levels = felder$categories[[which(felder$name == "Gruppe")]], ordered = TRUE)
writeLines(levels(lang$Gruppe), useBytes = TRUE)
writeLines("--")
writeLines(unique(as.character(sort(lang$Gruppe))), useBytes = TRUE)
