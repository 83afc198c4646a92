#pragma once

// Forward declarations of the canvas attributes and their parts, and the
// type lists of the attribute visitors. A visitor includes only this header;
// a new attribute kind is one more line in CanvasAttributeTypes.

#include <loki/Typelist.h>

class CanvasAttributeBase;

// The ten attribute kinds.
class GridFrame;
class SubGridMarker;
class GridMarker;
class PointMarkerCollection;
class ControlPointCollection;
class MorphablePlane;
class MousePickPoint;
class PictureFrame;
class SymbolCollection;
class InformatinBoard;

// Elements and helpers of the attributes.
struct ControlPointAttribute;
struct PointMarker;
struct GridEdge;
struct GridIntersection;
struct PaddedBoundingBox;
class SymbolAttribute;

//! Every attribute kind, in the renderer's order.
typedef LOKI_TYPELIST_10(GridFrame, SubGridMarker, GridMarker, PointMarkerCollection,
                         ControlPointCollection, MorphablePlane, MousePickPoint, PictureFrame,
                         SymbolCollection, InformatinBoard) CanvasAttributeTypes;

//! The kinds the picker marks, in its order.
typedef LOKI_TYPELIST_4(GridMarker, ControlPointCollection, MorphablePlane,
                        PointMarkerCollection) PickableAttributeTypes;
