test_that("single trees are vectorised, recycled, and NA with one warning where they have no value", {
  trees <- tree_biomass(c(1, 2, 3, 4, 5, 6, 7, 8, 9), 30, 25)
  expect_named(trees, c("Ag_kg", "Bg_kg"))
  expect_equal(nrow(trees), 9)
  expect_true(all(trees$Ag_kg > 0 & trees$Bg_kg > 0))

  warnings <- character()
  odd <- withCallingHandlers(
    tree_biomass(c(1, 0, 10, 1.5, NA, 1, 1), c(30, 30, 30, 30, 30, NA, 30), c(25, 25, 25, 25, 25, 25, NA)),
    warning = function(w) {
      warnings <<- c(warnings, conditionMessage(w))
      invokeRestart("muffleWarning")
    })
  expect_length(warnings, 1)
  expect_match(warnings, "3 B\u00e4ume ohne g\u00fcltige Baumartengruppe (1 bis 9)", fixed = TRUE)
  expect_match(warnings, "3 B\u00e4ume mit fehlender")
  expect_identical(is.na(odd$Ag_kg), c(FALSE, TRUE, TRUE, TRUE, TRUE, TRUE, TRUE))
  expect_identical(odd$Ag_kg[1], trees$Ag_kg[1])

  expect_error(tree_biomass(1:3, c(30, 31), 25), "gleich lang")
  expect_error(tree_biomass("Fichte", 30, 25), "Baumartengruppen 1 bis 9")
  expect_equal(nrow(tree_biomass(integer(), numeric(), numeric())), 0)
})

test_that("the two precisions differ, and each is the program's value for the tree", {
  legacy <- tree_biomass(1:9, 33.3, 27.7)
  double <- tree_biomass(1:9, 33.3, 27.7, precision = "double")
  expect_false(identical(legacy, double))
  expect_equal(legacy, double, tolerance = 1e-5)
  # As read from a tree list: diameter and height in single precision first.
  expect_identical(tree_biomass(1:9, 33.3, 27.7), tree_biomass(1:9, 33.300000001, 27.700000001))
  expect_error(tree_biomass(1, 30, 25, precision = "single"))
})

test_that("a tree's values are those of the batch run's per-tree rows", {
  data_dir <- system.file("extdata", "Data", package = "biomasse")
  for (precision in c("legacy", "double")) {
    trees <- suppressWarnings(tree_rows(data_dir, precision = precision, max_files = 2, jobs = 2))
    counted <- trees[trees$zaehlt, ]
    expect_gt(nrow(counted), 100)
    single <- tree_biomass(counted$Baumart, counted$Durchmesser_cm, counted$Hoehe_m, precision = precision)
    expect_identical(single$Ag_kg, counted$Ag_kg)
    expect_identical(single$Bg_kg, counted$Bg_kg)
  }
})
