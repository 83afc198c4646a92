// Checks a report written by Velmo against a thin-plate spline computed here,
// independently of Velmo's morpher: for every canvas, the spline through its
// ORIGIN -> DEST pairs must carry each MARKER's placed point onto the mapped
// point the report gives.
//
// Usage: velmo_report_check <report.txt> [tolerance]   (world units, default 2e-4)
// Prints one line per marker; exits 0 when every marker matches, 1 otherwise,
// 2 when the report cannot be read or holds no marker.

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Vec {
    double x = 0, y = 0;
};

struct Canvas {
    std::string name;
    std::vector<Vec> origins, dests;
    std::vector<std::pair<Vec, Vec>> markers; // placed, mapped
};

// The thin-plate radial term r² log r; at r = 0 it is given as 0, its limit, since log 0 is not
// finite. For r = 1 it is 0, for r = 2 about 2.77.
double kernel(double r) { return r == 0 ? 0 : r * r * std::log(r); }

// Gaussian elimination with partial pivoting; false when singular.
bool solve(std::vector<std::vector<double>> a, std::vector<double>& b)
{
    const std::size_t n = b.size();
    for (std::size_t c = 0; c < n; ++c) {
        std::size_t pivot = c;
        for (std::size_t r = c + 1; r < n; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[pivot][c]))
                pivot = r;
        // A pivot this small after choosing the largest in the column means the column has no
        // usable entry left, so the system counts as singular.
        if (std::fabs(a[pivot][c]) < 1e-300)
            return false;
        std::swap(a[c], a[pivot]);
        std::swap(b[c], b[pivot]);
        for (std::size_t r = c + 1; r < n; ++r) {
            const double f = a[r][c] / a[c][c];
            for (std::size_t k = c; k < n; ++k)
                a[r][k] -= f * a[c][k];
            b[r] -= f * b[c];
        }
    }
    // Back substitution from the last row up; "c-- > 0" counts an unsigned index down to 0 without
    // wrapping.
    for (std::size_t c = n; c-- > 0;) {
        for (std::size_t k = c + 1; k < n; ++k)
            b[c] -= a[c][k] * b[k];
        b[c] /= a[c][c];
    }
    return true;
}

// The spline's displacement on one axis: weights then constant, x, y terms.
bool fitAxis(const Canvas& canvas, bool xAxis, std::vector<double>& coefficients)
{
    const std::size_t n = canvas.origins.size();
    // An (n + 3) square system: the n × n kernel block between origins, bordered by rows and
    // columns of 1, x and y; the 3 × 3 corner stays zero.
    std::vector<std::vector<double>> l(n + 3, std::vector<double>(n + 3, 0.0));
    // The right-hand side is the destination-minus-origin displacement for each origin, and zero
    // in the last three rows, which keep the weights free of any affine part.
    coefficients.assign(n + 3, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        const Vec& o = canvas.origins[i];
        for (std::size_t j = 0; j < n; ++j)
            l[i][j] = kernel(std::hypot(o.x - canvas.origins[j].x, o.y - canvas.origins[j].y));
        l[i][n] = l[n][i] = 1;
        l[i][n + 1] = l[n + 1][i] = o.x;
        l[i][n + 2] = l[n + 2][i] = o.y;
        coefficients[i] = xAxis ? canvas.dests[i].x - o.x : canvas.dests[i].y - o.y;
    }
    return solve(l, coefficients);
}

Vec morph(const Canvas& canvas, const std::vector<double>& cx, const std::vector<double>& cy, Vec p)
{
    const std::size_t n = canvas.origins.size();
    // The spline gives a displacement, so it is added to p: constant, x and y terms first, then
    // each origin's weighted kernel term.
    Vec out{p.x + cx[n] + cx[n + 1] * p.x + cx[n + 2] * p.y, p.y + cy[n] + cy[n + 1] * p.x + cy[n + 2] * p.y};
    for (std::size_t i = 0; i < n; ++i) {
        const double u = kernel(std::hypot(canvas.origins[i].x - p.x, canvas.origins[i].y - p.y));
        out.x += cx[i] * u;
        out.y += cy[i] * u;
    }
    return out;
}

// "(x,y)" at the front of text; the rest after it.
bool readPoint(std::string& text, Vec& v)
{
    // Each search starts after the previous mark, so "(x,y)" must appear in that order; the '('
    // need not be the first character.
    const auto open = text.find('('), comma = text.find(',', open), close = text.find(')', comma);
    if (open == std::string::npos || comma == std::string::npos || close == std::string::npos)
        return false;
    v.x = std::strtod(text.substr(open + 1, comma - open - 1).c_str(), nullptr);
    v.y = std::strtod(text.substr(comma + 1, close - comma - 1).c_str(), nullptr);
    // Leaves what follows ')' so a second call reads the next point on the line.
    text = text.substr(close + 1);
    return true;
}

bool readPair(const std::string& text, Vec& v)
{
    const auto comma = text.find(',');
    if (comma == std::string::npos)
        return false;
    v.x = std::strtod(text.substr(0, comma).c_str(), nullptr);
    v.y = std::strtod(text.substr(comma + 1).c_str(), nullptr);
    return true;
}

// rfind from position 0 only checks a match at the start.
bool startsWith(const std::string& line, const std::string& prefix) { return line.rfind(prefix, 0) == 0; }

std::vector<Canvas> readReport(std::istream& in)
{
    std::vector<Canvas> canvases;
    std::string line;
    while (std::getline(in, line)) {
        // Drops a trailing carriage return so CRLF reports parse the same.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        Vec a, b;
        if (startsWith(line, "CANVAS,")) {
            canvases.push_back({line.substr(7), {}, {}, {}});
        } else if (canvases.empty()) {
            // Lines before the first CANVAS line belong to no canvas and are skipped.
            continue;
        } else if (startsWith(line, "ORIGIN, ") && readPair(line.substr(8), a)) {
            canvases.back().origins.push_back(a);
        } else if (startsWith(line, "DEST, ") && readPair(line.substr(6), a)) {
            canvases.back().dests.push_back(a);
        } else if (startsWith(line, "MARKER, ")) {
            std::string rest = line.substr(8);
            // A MARKER line needs both points, placed then mapped; otherwise it is ignored.
            if (readPoint(rest, a) && readPoint(rest, b))
                canvases.back().markers.push_back({a, b});
        }
    }
    return canvases;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <report.txt> [tolerance]\n", argv[0]);
        return 2;
    }
    // An unreadable file gives no canvases, so checked stays 0 and the exit is 2.
    std::ifstream in(argv[1]);
    const double tolerance = argc > 2 ? std::atof(argv[2]) : 2e-4;
    const std::vector<Canvas> canvases = readReport(in);
    int checked = 0, failed = 0;
    for (const Canvas& canvas : canvases) {
        // Origins and destinations are paired by index, so a count mismatch stops the whole check
        // with 1.
        if (canvas.origins.size() != canvas.dests.size()) {
            std::printf("canvas %s: %zu origins but %zu destinations\n", canvas.name.c_str(),
                        canvas.origins.size(), canvas.dests.size());
            return 1;
        }
        std::vector<double> cx, cy;
        // With fewer than three origins, or a singular system, the expected point is the placed
        // point unchanged.
        const bool spline = canvas.origins.size() >= 3 && fitAxis(canvas, true, cx) && fitAxis(canvas, false, cy);
        for (const auto& [placed, mapped] : canvas.markers) {
            const Vec expected = spline ? morph(canvas, cx, cy, placed) : placed;
            // Plain distance: expected (0.1, 0.05) against a reported (0.1001, 0.05) gives 1e-4,
            // within the default 2e-4.
            const double error = std::hypot(expected.x - mapped.x, expected.y - mapped.y);
            const bool ok = error <= tolerance;
            std::printf("%s canvas %s marker (%g,%g): report (%g,%g), spline (%.7g,%.7g), error %.3g\n",
                        ok ? "OK  " : "FAIL", canvas.name.c_str(), placed.x, placed.y, mapped.x, mapped.y,
                        expected.x, expected.y, error);
            ++checked;
            failed += ok ? 0 : 1;
        }
    }
    if (checked == 0) {
        std::printf("no marker in the report\n");
        return 2;
    }
    return failed == 0 ? 0 : 1;
}
