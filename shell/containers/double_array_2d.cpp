/*
 * Keeps a report table in one flat vector and turns indexed access into an offset through a single
 * bounds-checking helper. The row operations walk the second index and use that same helper for
 * each read and write. SetSize must come first, because a fresh array has both sizes 0 and rejects
 * every index.
 */
#include "shell/containers/double_array_2d.h"

#include "platform/rtl/errors.h"

#include <algorithm>

namespace shell {

namespace {

[[noreturn]] void rangeError()
{
    throw rtl::RangeError(std::string("ERangeError in TDoubleArray2d"));
}

} // namespace

void TDoubleArray2d::SetSize(std::uint16_t n1, std::uint16_t n2)
{
    // The sizes drop to 0 before the allocation, so they still match the empty vector if assign
    // throws.
    m_data.clear();
    m_n1 = 0;
    m_n2 = 0;
    if (n1 == 0 || n2 == 0)
        return;
    m_data.assign(static_cast<std::size_t>(n1) * n2, 0.0);
    m_n1 = n1;
    m_n2 = n2;
}

void TDoubleArray2d::checkI(int i) const
{
    if (i < 0 || i >= m_n1)
        rangeError();
}

std::size_t TDoubleArray2d::at(int i, int j) const
{
    checkI(i);
    if (j < 0 || j >= m_n2)
        rangeError();
    // The first index runs fastest: with m_n1 = 3, element (2, 1) lies at 2 + 1 x 3 = 5.
    return static_cast<std::size_t>(i) + static_cast<std::size_t>(j) * m_n1;
}

double TDoubleArray2d::GetItem(int i, int j) const
{
    return m_data[at(i, j)];
}

void TDoubleArray2d::SetItem(int i, int j, double value)
{
    m_data[at(i, j)] = value;
}

void TDoubleArray2d::Fill(double value)
{
    std::fill(m_data.begin(), m_data.end(), value);
}

void TDoubleArray2d::SumInto(int first, int last, int target)
{
    checkI(target);
    if (last >= first) {
        checkI(first);
        checkI(last);
    }
    for (int j = 0; j < m_n2; ++j) {
        double sum = 0.0;
        for (int i = first; i <= last; ++i)
            sum += m_data[at(i, j)];
        // Stored only after the loop has finished, so a target inside first..last contributes its
        // old value to the sum.
        m_data[at(target, j)] = sum;
    }
}

void TDoubleArray2d::Combine(int a, int b, double ka, double kb, int target)
{
    checkI(a);
    checkI(b);
    checkI(target);
    for (int j = 0; j < m_n2; ++j)
        m_data[at(target, j)] = m_data[at(a, j)] * ka + m_data[at(b, j)] * kb;
}

} // namespace shell
