/*
 * Helpers over iconv for Windows and DOS code pages: an iconv name for each page, a test for the
 * double-byte pages, and a table for a single-byte page's upper half.
 */
#include "db/ConversorIconv.h"

#include <cstddef>

QByteArray NomeIconv(int pagina)
{
    if (pagina == 10000)
        return "MACINTOSH";
    return "CP" + QByteArray::number(pagina);
}

bool PaginaMultiByte(int pagina)
{
    return pagina == 932 || pagina == 936 || pagina == 949 || pagina == 950;
}

std::array<char16_t, 128> MetadeSuperior(iconv_t paraUtf16)
{
    std::array<char16_t, 128> r{};
    for (int b = 0x80; b < 0x100; ++b) {
        char entrada = static_cast<char>(b);
        char16_t saida[2] = {0, 0};
        char *pe = &entrada;
        char *ps = reinterpret_cast<char *>(saida);
        std::size_t ne = 1, ns = sizeof(saida);
        // Resets the shift state so that a failed byte does not affect the next one.
        iconv(paraUtf16, nullptr, nullptr, nullptr, nullptr);
        const std::size_t n = iconv(paraUtf16, &pe, &ne, &ps, &ns);
        // A byte counts only when exactly one UTF-16 unit came out; an error, no output or a pair
        // gives U+FFFD.
        r[static_cast<std::size_t>(b - 0x80)] =
            (n == static_cast<std::size_t>(-1) || ns != sizeof(saida) - 2) ? u'\uFFFD' : saida[0];
    }
    return r;
}
