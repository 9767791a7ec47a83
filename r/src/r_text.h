// Texts given to R: UTF-8 CHARSXPs and character vectors. The one home of
// these helpers in the package; both allocate (call them where an R error
// may unwind, never with C++ objects of their own on the way).
#pragma once

#include <Rinternals.h>

#include <string>
#include <string_view>
#include <vector>

namespace biomasse_r {

inline SEXP utf8Char(std::string_view text) {
  return Rf_mkCharLenCE(text.data(), static_cast<int>(text.size()), CE_UTF8);
}

inline SEXP utf8Strings(const std::vector<std::string>& texts) {
  SEXP vector = PROTECT(Rf_allocVector(STRSXP, static_cast<R_xlen_t>(texts.size())));
  for (size_t i = 0; i < texts.size(); ++i) SET_STRING_ELT(vector, static_cast<R_xlen_t>(i), utf8Char(texts[i]));
  UNPROTECT(1);
  return vector;
}

}  // namespace biomasse_r
