// Code page 437 text as HTML text: every byte as its Unicode character
// (the control bytes as their code page 437 symbols), and the five
// characters that HTML gives a meaning, & < > " and ', as character
// references, so that no byte of a bulletin can open a tag or leave an
// attribute value.
#pragma once

#include <string>
#include <string_view>

void append_html_text(std::string& out, std::string_view cp437);
