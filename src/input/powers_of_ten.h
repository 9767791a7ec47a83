// The powers of ten that are exact as doubles: 10^0 to 10^22 (5^22 < 2^53).
// Dividing or multiplying by one of them is a single correctly rounded step,
// which the number reader and the number format both build on.
#pragma once

namespace biomasse {

inline constexpr int ExactPowersOfTen = 23;

inline constexpr double PowersOfTen[ExactPowersOfTen] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                         1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                         1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

}  // namespace biomasse
