#pragma once
// What a strict XML 1.0 reader demands of a written document, checked with
// pugixml, which itself accepts more: the document parses, and every name,
// attribute value and text - after pugixml has decoded character
// references such as "&#1;" - is well-formed UTF-8 of XML characters only.
#include "support/XmlText.h"

#include <pugixml.hpp>

#include <string>
#include <string_view>

namespace kel::test {

// Empty when the document is well-formed XML 1.0, else what is wrong.
inline std::string strictXmlProblem(std::string_view bytes)
{
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default,
                                                          pugi::encoding_utf8);
    if (!parsed)
        return std::string("does not parse: ") + parsed.description();
    struct Walker : pugi::xml_tree_walker {
        std::string problem;
        bool for_each(pugi::xml_node& node) override
        {
            auto check = [this](const char* what, const char* text) {
                if (problem.empty() && !IsXmlText(text))
                    problem = std::string(what) + " holds what XML 1.0 cannot: \"" + text + "\"";
            };
            check("a name", node.name());
            check("a text", node.value());
            for (const pugi::xml_attribute a : node.attributes()) {
                check("an attribute name", a.name());
                check(a.name(), a.value());
            }
            return problem.empty();
        }
    } walker;
    doc.traverse(walker);
    return walker.problem;
}

} // namespace kel::test
