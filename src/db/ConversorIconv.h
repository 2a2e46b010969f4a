#pragma once

#include <QByteArray>

#include <array>
#include <iconv.h>

// What the dBase reader and the server's collation both ask of iconv about a
// Windows or DOS code page.

// iconv's name for the code page.
QByteArray NomeIconv(int pagina);

// The double-byte pages: a character may take two bytes.
bool PaginaMultiByte(int pagina);

// An open converter, closed with its holder. Built in place: a copy would
// close the converter the first one still holds.
struct ConversorIconv {
    explicit ConversorIconv(iconv_t conversor) : c(conversor) {}
    ConversorIconv(const ConversorIconv &) = delete;
    ConversorIconv &operator=(const ConversorIconv &) = delete;
    ~ConversorIconv() { iconv_close(c); }
    iconv_t c;
};

// The characters of a single-byte page's bytes 0x80 to 0xFF, through a
// converter from the page to UTF-16LE; U+FFFD for a byte the page leaves
// undefined.
std::array<char16_t, 128> MetadeSuperior(iconv_t paraUtf16);
