#pragma once

#include <cstdint>
#include <vector>

namespace shell {

// A two-dimensional array of doubles for report tables and totals: N1 x N2
// elements in one block, (I, J) at I + J x N1. Every access outside the sizes
// raises rtl::RangeError "ERangeError in TDoubleArray2d".
class TDoubleArray2d
{
public:
    // Earlier values are lost; the new elements are 0. A size of 0 in either
    // direction leaves an empty array (both sizes 0).
    void SetSize(std::uint16_t n1, std::uint16_t n2);
    [[nodiscard]] std::uint16_t N1() const { return m_n1; }
    [[nodiscard]] std::uint16_t N2() const { return m_n2; }

    [[nodiscard]] double GetItem(int i, int j) const;
    void SetItem(int i, int j, double value);
    void Fill(double value);
    // For every J: (target, J) := the sum of (first..last, J) in increasing I,
    // 0 when last < first; the target may lie inside the range.
    void SumInto(int first, int last, int target);
    // For every J: (target, J) := (a, J) x ka + (b, J) x kb.
    void Combine(int a, int b, double ka, double kb, int target);

private:
    void checkI(int i) const;
    [[nodiscard]] std::size_t at(int i, int j) const;

    std::vector<double> m_data;
    std::uint16_t m_n1 = 0;
    std::uint16_t m_n2 = 0;
};

} // namespace shell
