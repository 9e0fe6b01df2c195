/*
 * Declares free functions, mostly in Save and Load pairs, that move grid, query, font and
 * window-size descriptions into XmlNode trees and back. A Load writes into the object its caller
 * passes instead of returning a new one. Since a failing load can leave that object half changed,
 * a caller that needs all or nothing should load into a copy and assign it afterwards.
 */
#pragma once

#include "controls/grid_layout_desc.h"

#include <QRect>

namespace controls {

// Forward declarations suffice because these types appear here only by pointer or reference; code
// that uses their members must include the full definitions.
class TAggregates;
class TKivConditions;
class TKivOrderingList;
class TKivQuery;
class XmlNode;

// Layout persistence of grids, their queries and window sizes into XML node
// trees. Integer texts that are not integers raise std::invalid_argument;
// what was loaded before stays.

void SaveGridLayout(XmlNode &node, const GridLayoutDesc &grid, TKivQuery *query);
// Closes an open query while loading and opens it again however loading ends.
void LoadGridLayout(const XmlNode &node, GridLayoutDesc &grid, TKivQuery *query);
void SaveGridLayoutNode(XmlNode &node, const GridLayoutDesc &grid, TKivQuery *query, const QString &name);
void LoadGridLayoutNode(const XmlNode &node, GridLayoutDesc &grid, TKivQuery *query, const QString &name);

void SaveQueryLayout(XmlNode &node, TKivQuery *query);
void LoadQueryLayout(const XmlNode &node, TKivQuery *query);

void SaveColumns(XmlNode &node, const std::vector<TKivColumnDesc> &columns);
void LoadColumns(const XmlNode &node, std::vector<TKivColumnDesc> &columns);
void SaveOrdering(XmlNode &node, const TKivOrderingList &ordering);
void LoadOrdering(const XmlNode &node, TKivOrderingList &ordering);
void SaveConditions(XmlNode &node, const TKivConditions &conditions);
void LoadConditions(const XmlNode &node, TKivConditions &conditions);
void SaveAggregates(XmlNode &node, const TAggregates &aggregates);
void LoadAggregates(const XmlNode &node, TAggregates &aggregates);
void SaveDrawConditions(XmlNode &node, const std::vector<TKivDrawConditionDesc> &rules);
void LoadDrawConditions(const XmlNode &node, std::vector<TKivDrawConditionDesc> &rules);

void SaveFont(XmlNode &node, const QString &name, const FontDesc &font);
void LoadFont(const XmlNode &node, const QString &name, FontDesc &font);
[[nodiscard]] QString FontStyleToStr(const FontDesc &font);
// Takes the whole FontDesc and changes it in place, whereas its counterpart returns the text by
// value.
void StrToFontStyle(const QString &text, FontDesc &font);

void SaveFormSize(XmlNode &node, const QRect &geometry);
void LoadFormSize(const XmlNode &node, QRect &geometry);

void WriteXmlString(XmlNode &node, const QString &name, const QString &text);
[[nodiscard]] QString ReadXmlString(const XmlNode &node, const QString &name, const QString &otherwise);
void WriteXmlInt(XmlNode &node, const QString &name, int value);
// By the rule at the top, a text that is not an integer throws; it does not fall back to
// otherwise.
[[nodiscard]] int ReadXmlInt(const XmlNode &node, const QString &name, int otherwise);

} // namespace controls
