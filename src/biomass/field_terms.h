// The vocabulary the species equations are written in (tree_biomass_impl.h).
//
// Term<Arith> is a number of an equation: its +, - and * are those of Arith
// (arithmetic.h), so an equation written with the operators is computed in
// the order its parentheses and C++'s left-to-right rule give, each
// operation rounded as Arith rounds. "x - c" for a constant c adds -c: the
// additive constants of the equations are negative constants. A constant may
// only stand on the right of an operator (the equations are written so);
// on the left it does not compile, where it would silently be a plain double
// operation. exp(Term) is the exponential of elementary_functions.h, and
// exp(c) for one of the constants listed in ExpConstants its value, worked
// out once.
//
// FieldTerms<Arith> is one field value of a tree (its diameter or height,
// with its tenths or -1) and what the equations take of it alone: ln x, x^y,
// ln x * a, ln x * a + b and exp(ln x * a + b). These are remembered in the
// calling thread's memo (elementary_memo.h), by the tenths when the value has
// them, so that each is worked out once per value and worker; the memo never
// changes a value. Every remembered term, with its constants, is listed once
// in RememberedTerms, which gives each its memo tables; an equation that asks
// for a term not listed there does not compile.
//
// Thread-safety: a FieldTerms uses the memo of the thread that made it and
// must stay on that thread; Term and the lists are plain values.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "biomass/arithmetic.h"
#include "biomass/elementary_functions.h"
#include "biomass/elementary_memo.h"

namespace biomasse::equation {

template <typename Arith>
struct Term {
  double value;
  operator double() const { return value; }  // what the record stores
};

template <typename Arith>
Term<Arith> operator+(Term<Arith> a, Term<Arith> b) {
  return {Arith::add(a.value, b.value)};
}
template <typename Arith>
Term<Arith> operator+(Term<Arith> a, double constant) {
  return {Arith::add(a.value, constant)};
}
template <typename Arith>
Term<Arith> operator-(Term<Arith> a, Term<Arith> b) {
  return {Arith::sub(a.value, b.value)};
}
template <typename Arith>
Term<Arith> operator-(Term<Arith> a, double constant) {
  return {Arith::add(a.value, -constant)};
}
template <typename Arith>
Term<Arith> operator*(Term<Arith> a, Term<Arith> b) {
  return {Arith::mul(a.value, b.value)};
}
template <typename Arith>
Term<Arith> operator*(Term<Arith> a, double constant) {
  return {Arith::mul(a.value, constant)};
}
template <typename Arith>
void operator+(double, Term<Arith>) = delete;
template <typename Arith>
void operator-(double, Term<Arith>) = delete;
template <typename Arith>
void operator*(double, Term<Arith>) = delete;

template <typename Arith>
Term<Arith> exp(Term<Arith> x) {
  return {elementary::exp(x.value)};
}

// The constants whose exponential the equations take.
inline constexpr double ExpConstants[] = {-2.355, -2.4144, -2.317};

// A constant of ExpConstants, known by its place at compile time.
struct ExpConstant {
  consteval ExpConstant(double constant) : index(indexOf(constant)) {}
  size_t index;

 private:
  static consteval size_t indexOf(double constant) {
    for (size_t i = 0; i < std::size(ExpConstants); ++i) {
      if (ExpConstants[i] == constant) return i;
    }
    throw "exp of a constant that is not listed in ExpConstants";
  }
};

inline double exp(ExpConstant c) {
  static const auto values = [] {
    std::array<double, std::size(ExpConstants)> result{};
    for (size_t i = 0; i < result.size(); ++i) result[i] = elementary::exp(ExpConstants[i]);
    return result;
  }();
  return values[c.index];
}

// The kinds of term FieldTerms remembers. Ln and Pow are the same in both
// arithmetics; the others are rounded, and have a table for each.
enum class TermKind { Ln, Pow, LnTimes, LnTimesPlus, ExpOfLnTimesPlus };

struct RememberedTerm {
  TermKind kind;
  double a = 0.0;  // pow's exponent, or the factor of ln x
  double b = 0.0;  // the constant added to ln x * a
};

// Every term of one field value that the equations remember.
inline constexpr RememberedTerm RememberedTerms[] = {
    {TermKind::Ln},
    {TermKind::Pow, 0.272},
    {TermKind::Pow, 2.202},
    {TermKind::Pow, 0.736},
    {TermKind::Pow, 1.857},
    {TermKind::Pow, 0.655},
    {TermKind::Pow, 2.12},
    {TermKind::Pow, 2.39},
    {TermKind::Pow, 2.4642},
    {TermKind::Pow, 2.5008},
    {TermKind::LnTimesPlus, 2.99487, -3.61106},  // Fichte, first term
    {TermKind::LnTimes, 0.8759},
    {TermKind::ExpOfLnTimesPlus, 1.6732, -3.22406},  // Fichte, second and third terms
    {TermKind::ExpOfLnTimesPlus, 2.44277, -2.50602},
    {TermKind::LnTimesPlus, 2.32428, -5.98132},  // equation A
    {TermKind::LnTimes, 0.834968},
    {TermKind::LnTimesPlus, 2.137, -3.069},  // Eiche
    {TermKind::LnTimes, 0.661},
};

constexpr bool isRounded(TermKind kind) { return kind != TermKind::Ln && kind != TermKind::Pow; }

// The memo's tables, in the order of RememberedTerms: one for each term the
// arithmetics share, two for each rounded one (legacy, then double).
consteval int memoTableCount() {
  int count = 0;
  for (const RememberedTerm& term : RememberedTerms) count += isRounded(term.kind) ? 2 : 1;
  return count;
}
static_assert(memoTableCount() <= ElementaryMemo::FunctionCount);

// A remembered term of kind K, with its constants and its first memo table,
// known at compile time.
template <TermKind K>
struct Remembered {
  consteval Remembered(double a_, double b_ = 0.0) : a(a_), b(b_), table(firstTableOf(a_, b_)) {}
  double a, b;
  int table;

 private:
  static consteval int firstTableOf(double a, double b) {
    int table = 0;
    for (const RememberedTerm& term : RememberedTerms) {
      if (term.kind == K && term.a == a && term.b == b) return table;
      table += isRounded(term.kind) ? 2 : 1;
    }
    throw "a term the equations remember is not listed in RememberedTerms";
  }
};

template <typename Arith>
class FieldTerms {
 public:
  FieldTerms(ElementaryMemo& memo, double value, int32_t tenths)
      : memo_(memo), value_(value), row_(UseFastPaths && tenths >= 0 ? memo.rowOf(tenths) : nullptr) {}

  // ln x
  [[gnu::always_inline]] Term<Arith> ln() const {
    if (row_ == nullptr) return {memo_.ln(value_)};
    constexpr Remembered<TermKind::Ln> term{0.0};
    return {memo_.inRow(row_, term.table, [v = value_] { return elementary::ln(v); })};
  }

  // x^y
  [[gnu::always_inline]] Term<Arith> pow(Remembered<TermKind::Pow> y) const {
    if (row_ == nullptr) return {memo_.pow(value_, y.a)};
    return {memo_.inRow(row_, y.table, [v = value_, e = y.a] { return elementary::pow(v, e); })};
  }

  // ln x * a
  [[gnu::always_inline]] Term<Arith> lnTimes(Remembered<TermKind::LnTimes> term) const {
    return rounded(term.table, [&] { return ln() * term.a; });
  }

  // ln x * a + b (b given with its sign)
  [[gnu::always_inline]] Term<Arith> lnTimesPlus(Remembered<TermKind::LnTimesPlus> term) const {
    return rounded(term.table, [&] { return ln() * term.a + term.b; });
  }

  // exp(ln x * a + b)
  [[gnu::always_inline]] Term<Arith> expOfLnTimesPlus(Remembered<TermKind::ExpOfLnTimesPlus> term) const {
    if (row_ == nullptr) return {memo_.exp(ln() * term.a + term.b)};
    return rounded(term.table, [&] { return exp(ln() * term.a + term.b); });
  }

 private:
  // A rounded term, from the table of this arithmetic.
  template <typename Compute>
  [[gnu::always_inline]] Term<Arith> rounded(int firstTable, Compute compute) const {
    if (row_ == nullptr) return compute();
    const int table = firstTable + (std::is_same_v<Arith, DoubleArithmetic> ? 1 : 0);
    return {memo_.inRow(row_, table, [&] { return compute().value; })};
  }

  ElementaryMemo& memo_;
  double value_;
  ElementaryMemo::Row row_;  // the value's row in the memo; nullptr for a value without tenths
};

}  // namespace biomasse::equation
