library(testthat)
library(biomasse)

test_check("biomasse")
