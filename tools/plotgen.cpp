/*
 * Simulates forest stands with a seeded generator and prints them as fixed-width text. One Random
 * per plot feeds every draw, first the tree count and each tree's starting values, then deaths and
 * growth period by period. Because all draws share that one sequence, adding, dropping or
 * reordering a draw changes everything after it for the same seed. writePlots calls generatePlot
 * once per file, and appendLine formats each tree through appendFixed.
 */
#include "plotgen.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace plotgen {

namespace {

// splitmix64: small, fast and the same everywhere.
struct Random {
  uint64_t state;
  uint64_t next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // Keeps the top 53 bits, as many as a double holds exactly, so the result lies in [0, 1) and
  // below(n) stays under n for positive n.
  double uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
  int below(int n) { return static_cast<int>(uniform() * n); }
};

struct Tree {
  int number;
  int species;
  double diameter;  // cm
  double height;    // m
  double age;
  int fst;
  bool alive;
};

// Rough shares of the species groups in a central European forest.
int drawSpecies(Random& random) {
  static const int Shares[9] = {30, 5, 18, 4, 19, 9, 5, 5, 5};  // per cent, codes 1-9
  // The shares add up to 100, so the loop always finds a code. A pick of 36 goes to 6, then 1,
  // then -17 and returns code 3.
  int pick = random.below(100);
  for (int code = 1; code <= 9; ++code) {
    pick -= Shares[code - 1];
    if (pick < 0) return code;
  }
  return 9;
}

double heightFor(double diameter, int species) {
  // A Petterson-type height curve, a little different per group.
  double a = 1.6 + 0.1 * species, b = 0.26 + 0.004 * species;
  // The curve starts at 1.3 m for diameter 0 and flattens as it rises; 30 cm in species 1 gives 30
  // / 9.62 = 3.12, cubed plus 1.3 about 31.6 m.
  double ratio = diameter / (a + b * diameter);
  return 1.3 + ratio * ratio * ratio;
}

// Right-aligned fixed-point text of value with `decimals` places in `width`
// characters, as printf's "%*.*f" writes it for the small positive values here.
void appendFixed(std::string& out, double value, int width, int decimals) {
  static const int64_t Scale[] = {1, 10, 100, 1000, 10000};
  // Rounds once as an integer, then collects digits from the right: 12.34 with one decimal becomes
  // 123, is stored as "3.21" and is copied out backwards. decimals must be 0 to 4, the range of
  // Scale.
  int64_t scaled = std::llround(value * static_cast<double>(Scale[decimals]));
  char digits[32];
  int n = 0;
  for (int i = 0; i < decimals; ++i, scaled /= 10) digits[n++] = static_cast<char>('0' + scaled % 10);
  if (decimals > 0) digits[n++] = '.';
  // Runs at least once, so values below 1 keep their leading zero, as in 0.0500.
  do {
    digits[n++] = static_cast<char>('0' + scaled % 10);
    scaled /= 10;
  } while (scaled > 0);
  for (int i = n; i < width; ++i) out += ' ';
  while (n > 0) out += digits[--n];
}

void appendLine(std::string& out, int period, const Tree& tree, int dead, const PlotOptions& options) {
  double crownBase = tree.height * 0.45;
  // The divisor 40000 combines the 4 of the circle area with 100 squared for cm to m; 20 cm gives
  // 0.0314 square metres.
  double basalArea = M_PI * tree.diameter * tree.diameter / 40000.0;
  // Derived from the number alone, so a tree keeps its position in every period.
  double x = std::fmod(tree.number * 7.31, 50.0), y = std::fmod(tree.number * 3.17, 50.0);
  // Columns: period 1-6, tree 7-16, species 17, diameter 20-24, height 27-31,
  // crown base 33-37, age 39-43, basal area 45-50, top height 52-56, Fst 57-61,
  // dead 63-67, position 69-73 and 75-80.
  appendFixed(out, period, 6, 0);
  appendFixed(out, tree.number, 10, 0);
  out += static_cast<char>('0' + tree.species);
  out += "  ";
  appendFixed(out, tree.diameter, 5, 1);
  out += "  ";
  appendFixed(out, tree.height, 5, 1);
  out += ' ';
  appendFixed(out, crownBase, 5, 1);
  out += ' ';
  appendFixed(out, static_cast<int>(tree.age), 5, 0);
  out += ' ';
  appendFixed(out, basalArea, 6, 4);
  out += ' ';
  appendFixed(out, tree.height * 0.8, 5, 1);
  appendFixed(out, tree.fst, 5, 0);
  out += ' ';
  appendFixed(out, dead, 5, 0);
  out += ' ';
  appendFixed(out, x, 5, 1);
  out += ' ';
  appendFixed(out, y, 6, 2);
  out += options.crlf ? "\r\n" : "\n";
}

}  // namespace

std::string generatePlot(uint64_t seed, const PlotOptions& options) {
  // The multiplier is odd, so different seeds, such as the consecutive ones from writePlots,
  // always give different starting states.
  Random random{seed * 0x2545F4914F6CDD1DULL + 1};
  // Both bounds are included: 150 to 250 gives 101 possible counts. If the maximum is below the
  // minimum, minTrees is used and nothing is drawn.
  int span = options.maxTrees - options.minTrees + 1;
  int treeCount = options.minTrees + (span > 0 ? random.below(span) : 0);
  std::vector<Tree> trees(static_cast<size_t>(treeCount));
  for (int i = 0; i < treeCount; ++i) {
    Tree& t = trees[static_cast<size_t>(i)];
    t.number = i + 1;
    t.species = drawSpecies(random);
    // Multiplying two draws favours thin trees: the range is 7 to 42 cm, but the mean only 15.75.
    t.diameter = 7.0 + 35.0 * random.uniform() * random.uniform();
    t.height = heightFor(t.diameter, t.species) * (0.9 + 0.2 * random.uniform());
    t.age = 20 + t.diameter * 2.5 + random.below(10);
    t.fst = random.below(100) < 12 ? 1 : 0;
    t.alive = true;
  }
  std::string out;
  // 80 columns plus CR LF make 82 bytes per line; the extra 100 leave room for the heading.
  out.reserve(static_cast<size_t>(treeCount) * static_cast<size_t>(options.periods) * 82 + 100);
  if (options.heading) {
    out += "   Per    BaumNr A   BHD  Hoehe    KA Alter      G    Hd  Fst   Tot     X      Y";
    out += options.crlf ? "\r\n" : "\n";
  }
  for (int period = 1; period <= options.periods; ++period) {
    for (Tree& t : trees) {
      if (!t.alive) continue;
      // Suppressed small trees die more often.
      bool dies = period > 1 && random.uniform() < (t.diameter < 15 ? 0.05 : 0.015);
      // Written before growth, so period 1 shows the starting values and a dying tree its last
      // ones.
      appendLine(out, period, t, dies ? 1 : 0, options);
      if (dies) {
        t.alive = false;
        continue;
      }
      // Thin trees grow less: at 9 cm the factor is 0.6, so at most 1.12 cm is added; from 21 cm
      // on it is 1.
      double growth = 0.4 + 1.2 * random.uniform() * std::min(1.0, t.diameter / 30.0 + 0.3);
      t.diameter = std::min(99.9, t.diameter + growth);
      // The new height is redrawn around the curve, and the inner max stops a low draw from
      // shrinking the tree.
      t.height = std::min(99.9, std::max(t.height, heightFor(t.diameter, t.species) * (0.95 + 0.1 * random.uniform())));
      t.age += 5;
    }
  }
  return out;
}

bool writePlots(const std::string& dir, int count, uint64_t seed, const PlotOptions& options) {
  for (int i = 0; i < count; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "/Plot_%05d.txt", i + 1);
    std::string text = generatePlot(seed + static_cast<uint64_t>(i), options);
    // Binary mode keeps the line ends as generated; text mode on Windows would turn each LF into
    // CR LF.
    std::FILE* file = std::fopen((dir + name).c_str(), "wb");
    if (!file) return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // fclose comes first so that it runs even after a short write; it also reports errors from
    // flushing buffered data.
    ok = (std::fclose(file) == 0) && ok;
    if (!ok) return false;
  }
  return true;
}

}  // namespace plotgen
