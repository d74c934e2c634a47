#pragma once

#include <QString>

#include "core/Variant.h"

class QMetaObject;
class QObject;

// Simple tags inside a text: "<Tag>value</Tag>", no nesting; the first
// occurrence of the opening tag counts. Values are written with '&', '<' and
// '>' escaped and read with entities resolved, so any text (one holding its
// own closing tag included) comes back unchanged; a plain value written
// before escaping still reads as it was.

// The value after the first opening tag up to the next closing tag, as a
// string; unassigned when the opening tag is missing or no closing tag
// follows it.
Variant GetXmlTagValue(const QString& tag, const QString& text);
// Raw text between the first opening tag and the first closing tag of the
// whole text, when that closing tag lies after the opening one; an empty
// text otherwise. Nothing is unescaped: callers that escaped on writing
// unescape themselves (the rights set stores plain numbers).
QString ExtractTagText(const QString& tag, const QString& text);
// Replaces the value of the first occurrence of the tag (nothing changes
// when its closing tag is missing), or appends "<Tag>value</Tag>" when the
// tag does not occur.
void SetXmlTagValue(const QString& tag, QString& text, const Variant& value);

// The properties a class publishes (Q_PROPERTY) whose names begin with
// prefix (with case), in alphabetical order, as CR LF + "<Name>value</Name>"
// each. 0, or 1 without meta-object. gadget is a Q_GADGET instance of meta.
int PublishedPropsToXml(const QMetaObject* meta, const void* gadget, QString& text, const QString& prefix);
int PublishedPropsToXml(const QObject* object, QString& text, const QString& prefix);
// Assigns every such property whose tag the text holds; the others keep
// their values.
int PublishedPropsFromXml(const QMetaObject* meta, void* gadget, const QString& text, const QString& prefix);
int PublishedPropsFromXml(QObject* object, const QString& text, const QString& prefix);
