/*
 * Moves a ProjectInfo to and from the wide XML archive of Boost Serialization, then checks a read
 * project before it is used. Vectors of the project's own item types take custom save and load
 * overloads: the count is written as the library writes it, but on reading it is first held
 * against the characters left in the text, through a ReadBudget helper that readProjectArchive
 * attaches to the input archive before reading. Each struct's serialize reads or writes its
 * members in file order, skipping those its recorded class version lacks. findProjectInfoFault
 * runs the per-canvas checks, then the mesh budget over all canvases, then the symbol names, and
 * returns the first fault's text, or an empty string.
 */
#include "project/ProjectArchive.h"

#include "project/EngineValueSerialization.h"
#include "project/SymbolName.h"
#include "platform/Utf8.h"

#include <boost/archive/xml_wiarchive.hpp>
#include <boost/archive/xml_woarchive.hpp>
#include <boost/serialization/collection_size_type.hpp>
#include <boost/serialization/item_version_type.hpp>
#include <boost/serialization/library_version_type.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/split_free.hpp>
#include <boost/serialization/string.hpp>

#include <cmath>
#include <cstddef>
#include <sstream>
#include <type_traits>
#include <utility>

namespace {

// Only vectors of these element types take the save, load and serialize overloads below; the line
// type is here because GridMarkerInfo::edge_list is such a vector.
template <class T>
constexpr bool isListItem = std::is_same<T, CanvasInfo>::value || std::is_same<T, ControlInfo>::value ||
                            std::is_same<T, PointMarkerInfo>::value || std::is_same<T, GridMarkerInfo>::value ||
                            std::is_same<T, SymbolInfo>::value || std::is_same<T, ImageInfo>::value ||
                            std::is_same<T, irr::core::line2d<float>>::value;

//! The stream being read, so that a list's count can be held against what is
//! left of it. Kept in the input archive as a helper.
struct ReadBudget {
    //! "<item></item>": the least text of one list item.
    static constexpr std::size_t minItemChars = 13;

    // Null unless readProjectArchive set it, and then check does nothing.
    std::wistringstream* stream = nullptr;
    // The character count of the whole text given to the archive, including the closing element
    // appended to it.
    std::size_t total = 0;

    //! Throws ProjectFileError when count items cannot fit in the rest.
    void check(std::size_t count) const
    {
        if (!stream)
            return;
        // tellg returns -1 once the stream has failed; that counts as all of it used, so left is 0
        // and any count above 0 throws.
        const std::streamoff at = stream->tellg();
        const std::size_t used = at < 0 ? total : static_cast<std::size_t>(at);
        const std::size_t left = used < total ? total - used : 0;
        // Dividing rather than multiplying count by minItemChars keeps a huge forged count from
        // overflowing. Example: total 1000 and tellg 870 leave 130 characters, room for 10 items,
        // so a count of 11 throws.
        if (count > left / minItemChars)
            throw ProjectFileError("a list claims " + std::to_string(count) + " items, more than the " +
                                   std::to_string(left) + " characters left in the file can hold");
    }
};

} // namespace

namespace boost {
namespace serialization {

// Lists of the project's own items are written exactly as the library writes a
// std::vector ("count", "item_version", then "item" elements), but read item by
// item after checking the count, so a forged count allocates nothing.
template <class Archive, class T, std::enable_if_t<isListItem<T>, int> = 0>
void save(Archive& archive, const std::vector<T>& list, const unsigned int)
{
    const collection_size_type count(list.size());
    archive << BOOST_SERIALIZATION_NVP(count);
    // Written from the element type's declared class version, so a file is always saved with the
    // newest member set.
    const item_version_type item_version(version<T>::value);
    archive << BOOST_SERIALIZATION_NVP(item_version);
    for (const T& item : list)
        archive << make_nvp("item", item);
}

template <class Archive, class T, std::enable_if_t<isListItem<T>, int> = 0>
void load(Archive& archive, std::vector<T>& list, const unsigned int)
{
    collection_size_type count;
    archive >> BOOST_SERIALIZATION_NVP(count);
    // Archive versions 3 and below did not record the item version.
    if (library_version_type(3) < archive.get_library_version()) {
        item_version_type item_version(0);
        archive >> BOOST_SERIALIZATION_NVP(item_version);
    }
    // The count is checked before the list is cleared or anything is allocated, so a throw leaves
    // the list as it was.
    archive.template get_helper<ReadBudget>().check(count);
    list.clear();
    for (std::size_t i = 0; i < count; ++i) {
        T item;
        archive >> make_nvp("item", item);
        list.push_back(std::move(item));
        // The item was read at a local's address and now lives in the vector; this tells the
        // archive its new address, so any tracked reference to it resolves to the element.
        archive.reset_object_address(&list.back(), &item);
    }
}

template <class Archive, class T, std::enable_if_t<isListItem<T>, int> = 0>
void serialize(Archive& archive, std::vector<T>& list, const unsigned int version)
{
    project_file::refuseNewerVersion<std::vector<T>>(version);
    split_free(archive, list, version);
}

template <class Archive>
void serialize(Archive& archive, ControlInfo& control, const unsigned int version)
{
    project_file::refuseNewerVersion<ControlInfo>(version);
    archive& make_nvp("origin", control.origin);
    archive& make_nvp("dest", control.dest);
    // A version-0 control point has no symbol element, so its symbol stays empty on load.
    if (version >= 1)
        archive& make_nvp("symbol", control.symbol);
}

template <class Archive>
void serialize(Archive& archive, PointMarkerInfo& marker, const unsigned int version)
{
    project_file::refuseNewerVersion<PointMarkerInfo>(version);
    archive& make_nvp("position", marker.position);
    archive& make_nvp("symbol", marker.symbol);
}

template <class Archive>
void serialize(Archive& archive, GridMarkerInfo& marker, const unsigned int version)
{
    project_file::refuseNewerVersion<GridMarkerInfo>(version);
    archive& make_nvp("edge_list", marker.edge_list);
}

template <class Archive>
void serialize(Archive& archive, SymbolInfo& symbol, const unsigned int version)
{
    project_file::refuseNewerVersion<SymbolInfo>(version);
    archive& make_nvp("name", symbol.name);
}

template <class Archive>
void serialize(Archive& archive, ImageInfo& image, const unsigned int version)
{
    project_file::refuseNewerVersion<ImageInfo>(version);
    archive& make_nvp("name", image.name);
    archive& make_nvp("path", image.path);
}

// The file keeps "pixel_size" before "canvas_rect".
template <class Archive>
void serialize(Archive& archive, CanvasInfo& canvas, const unsigned int version)
{
    project_file::refuseNewerVersion<CanvasInfo>(version);
    archive& make_nvp("name", canvas.name);
    archive& make_nvp("image_file", canvas.image_file);
    // The elements must be read in the order they stand in the file; a gated member sits between
    // others, not at the end.
    if (version >= 3) {
        archive& make_nvp("target_image_name", canvas.target_image_name);
        archive& make_nvp("target_image_file", canvas.target_image_file);
    }
    if (version >= 2)
        archive& make_nvp("pixel_size", canvas.pixel_size);
    archive& make_nvp("canvas_rect", canvas.canvas_rect);
    archive& make_nvp("resolution", canvas.resolution);
    archive& make_nvp("control_list", canvas.control_list);
    archive& make_nvp("point_marker_list", canvas.point_marker_list);
    archive& make_nvp("grid_marker_list", canvas.grid_marker_list);
}

template <class Archive>
void serialize(Archive& archive, ProjectInfo& project, const unsigned int version)
{
    project_file::refuseNewerVersion<ProjectInfo>(version);
    archive& make_nvp("canvas_list", project.canvas_list);
    archive& make_nvp("symbol_list", project.symbol_list);
    // A version-1 project has no image list; it stays empty.
    if (version >= 2)
        archive& make_nvp("image_list", project.image_list);
}

} // namespace serialization
} // namespace boost

void writeProjectArchive(std::wostream& stream, const ProjectInfo& info)
{
    // Flags 0 write the archive header, and the closing root element is written when the archive
    // is destroyed at the end of this function.
    boost::archive::xml_woarchive archive(stream, 0);
    archive << boost::serialization::make_nvp("project", info);
}

void readProjectArchive(const std::string& bytes, ProjectInfo& info)
{
    // A UTF-8 byte order mark at the start is dropped before the bytes are converted to wide text.
    const std::size_t skip = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    std::wstring text = platform::utf8ToWide(bytes.substr(skip));
    // The archive reads the closing root element when it is destroyed, where
    // it must not meet the end of the text (a throw there would end the
    // process). The appended one is read only when the file lacks its own.
    text += L"\n</boost_serialization>\n";
    std::wistringstream stream(text);
    ProjectInfo read;
    {
        boost::archive::xml_wiarchive archive(stream, 0);
        ReadBudget& budget = archive.get_helper<ReadBudget>();
        budget.stream = &stream;
        // Measured in wide characters, the same unit tellg reports for the wide stream.
        budget.total = text.size();
        archive >> boost::serialization::make_nvp("project", read);
    }
    info = std::move(read);
}

namespace {

using canvas_limits::withinBound;

bool bounded(const irr::core::vector2d<float>& point) { return withinBound(point.X) && withinBound(point.Y); }

bool bounded(const irr::core::line2d<float>& line) { return bounded(line.start) && bounded(line.end); }

std::string sizeText(const irr::core::dimension2d<int>& size)
{
    return std::to_string(size.Width) + " x " + std::to_string(size.Height);
}

std::string boundText()
{
    return " is not finite or beyond " + std::to_string(static_cast<long long>(canvas_limits::maxCoordinate));
}

//! Every coordinate the canvas carries, held against the coordinate bound.
std::string coordinateFault(const CanvasInfo& canvas)
{
    if (!bounded(canvas.canvas_rect.UpperLeftCorner) || !bounded(canvas.canvas_rect.LowerRightCorner))
        return "canvas_rect" + boundText();
    for (const ControlInfo& control : canvas.control_list)
        if (!bounded(control.origin) || !bounded(control.dest))
            return "a control point" + boundText();
    for (const PointMarkerInfo& marker : canvas.point_marker_list)
        if (!bounded(marker.position))
            return "a point marker" + boundText();
    for (const GridMarkerInfo& marker : canvas.grid_marker_list)
        for (const irr::core::line2d<float>& line : marker.edge_list)
            if (!bounded(line))
                return "a grid line" + boundText();
    return {};
}

std::string controlCountFault(const CanvasInfo& canvas)
{
    if (canvas.control_list.size() <= canvas_limits::maxControlPoints)
        return {};
    return std::to_string(canvas.control_list.size()) + " control points, more than " +
           std::to_string(canvas_limits::maxControlPoints);
}

//! (nx + 1)(ny + 1), or -1 for a resolution below 1 x 1.
std::int64_t meshVertices(const irr::core::dimension2d<int>& resolution)
{
    const std::int64_t nx = resolution.Width;
    const std::int64_t ny = resolution.Height;
    // 64-bit arithmetic keeps the product from overflowing int. Example: a 10 x 20 resolution
    // gives 11 * 21 = 231 vertices; 0 x 5 gives -1.
    return nx < 1 || ny < 1 ? -1 : (nx + 1) * (ny + 1);
}

std::string canvasFault(const CanvasInfo& canvas)
{
    const std::string size = canvas_limits::canvasSizeFault(canvas.pixel_size.Width, canvas.pixel_size.Height);
    if (!size.empty())
        return "pixel_size " + size;
    const std::int64_t vertices = meshVertices(canvas.resolution);
    // A negative count stands for a resolution below 1 x 1, so one test covers both faults.
    if (vertices < 0 || vertices > project_file::maxMeshVertices)
        return "resolution " + sizeText(canvas.resolution) + " is below 1 x 1 or too fine";
    const std::string count = controlCountFault(canvas);
    if (!count.empty())
        return count;
    // Coordinates are checked last, after the counts that bound how many there are to walk.
    return coordinateFault(canvas);
}

//! The whole project's planes, held against the budget of all canvases.
std::string meshBudgetFault(const ProjectInfo& info)
{
    std::int64_t total = 0;
    // findProjectInfoFault calls this only after every canvas passed canvasFault, so each term
    // here is at least 4 and never -1.
    for (const CanvasInfo& canvas : info.canvas_list)
        total += meshVertices(canvas.resolution);
    if (total <= canvas_limits::maxProjectMeshVertices)
        return {};
    return "the canvases' resolutions add up to " + std::to_string(total) + " mesh vertices, more than " +
           std::to_string(canvas_limits::maxProjectMeshVertices);
}

// The first over-long symbol name anywhere in the file.
std::string symbolNameFault(const ProjectInfo& info)
{
    for (const SymbolInfo& symbol : info.symbol_list)
        if (symbolNameTooLong(symbol.name))
            return "symbol_list: " + symbolNameTooLongText(symbol.name);
    for (std::size_t i = 0; i < info.canvas_list.size(); ++i) {
        const CanvasInfo& canvas = info.canvas_list[i];
        // Canvases are counted from 1 in the text, matching findProjectInfoFault's own messages.
        const std::string where = "canvas " + std::to_string(i + 1) + ": ";
        for (const ControlInfo& control : canvas.control_list)
            if (symbolNameTooLong(control.symbol))
                return where + "a control point's " + symbolNameTooLongText(control.symbol);
        for (const PointMarkerInfo& marker : canvas.point_marker_list)
            if (symbolNameTooLong(marker.symbol))
                return where + "a point marker's " + symbolNameTooLongText(marker.symbol);
    }
    return {};
}

} // namespace

std::string findProjectInfoFault(const ProjectInfo& info)
{
    // The first failing canvas ends the search, and only then do the budget and name checks run,
    // which rely on each canvas's resolution already being 1 x 1 or more.
    for (std::size_t i = 0; i < info.canvas_list.size(); ++i) {
        const std::string fault = canvasFault(info.canvas_list[i]);
        if (!fault.empty())
            return "canvas " + std::to_string(i + 1) + ": " + fault;
    }
    const std::string budget = meshBudgetFault(info);
    if (!budget.empty())
        return budget;
    return symbolNameFault(info);
}
