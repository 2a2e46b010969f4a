// How the embedded engine orders and compares text: as SQL Server's
// Latin1_General_CI_AS does, a Windows collation, for the characters of code
// pages 850 and 1252. Codes are numbered in the order a query returns them
// (movement types, product families, recoded products), so an order that
// differs from the server's gives each of them another code in production
// than the tests check.
//
// The Windows rules, level by level (the first level that differs decides):
// 1. the characters' primary weights, hyphen and apostrophe left out ("word
//    sort"): blanks, then punctuation, then mathematical signs, then other
//    symbols and currency, then digits, then letters; an accented letter
//    weighs as its base letter, case aside; ß, æ, œ and þ weigh as ss, ae, oe
//    and th;
// 2. the accents, character by character (none before any);
// 3. the case: not compared (case-insensitive);
// 4. the hyphens and apostrophes (and control characters): a text without
//    them before one with them; the one nearer the text's start after; an
//    apostrophe before a hyphen.
// Trailing blanks are not compared, as SQL Server pads the shorter text.
// Characters outside the two code pages weigh after every letter, by their
// code point, case folded.

#include "db/FuncoesSqlite.h"

#include <QChar>

#include <algorithm>
#include <array>
#include <cstring>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

enum class Genero : uint8_t { Normal, Especial, Ignorado, Expansao };

struct Peso {
    uint32_t primaria = 0;  // Especial: its weight among the special ones; Expansao: the first element's
    uint32_t segunda = 0;   // Expansao: the second element's primary
    uint8_t secundaria = 0; // the accent; 0 none
    Genero genero = Genero::Normal;
};

// Accent weights (level 2), in Windows' order of diacritics.
enum Acento : uint8_t {
    Nenhum = 0,
    Agudo = 0x0E,
    Grave = 0x0F,
    Circunflexo = 0x12,
    Trema = 0x13,
    Caron = 0x14,
    Til = 0x19,
    Anel = 0x1A,
    Cedilha = 0x1C,
    Barra = 0x1E,
    Eth = 0x1F,
    SemPonto = 0x20,
    Gancho = 0x43,
    Elevado = 0x50, // ª º ¹ ² ³
};

struct Tabela {
    std::array<Peso, 0x300> baixos{};          // U+0000 to U+02FF
    std::vector<std::pair<char16_t, Peso>> altos; // the code pages' characters above, sorted
    std::array<bool, 0x80> asciiEspecial{};       // needs level 4 (or is ignored)

    Peso &Em(char16_t c)
    {
        if (c < baixos.size())
            return baixos[c];
        auto it = std::lower_bound(altos.begin(), altos.end(), c,
                                   [](const std::pair<char16_t, Peso> &a, char16_t b) { return a.first < b; });
        if (it == altos.end() || it->first != c)
            it = altos.insert(it, {c, Peso{}});
        return it->second;
    }
};

constexpr uint32_t ForaDasPaginas = 0x10000; // primaries of other characters start here

Tabela ConstroiTabela()
{
    Tabela t;
    // Every character outside the code pages, until given a weight below.
    for (uint32_t c = 0; c < t.baixos.size(); ++c)
        t.baixos[c] = Peso{ForaDasPaginas + QChar::toCaseFolded(c), 0, Nenhum, Genero::Normal};

    uint32_t proxima = 0x100;
    auto grupo = [&](std::u16string_view caracteres) {
        for (char16_t c : caracteres)
            t.Em(c) = Peso{proxima++, 0, Nenhum, Genero::Normal};
    };
    // Blanks, punctuation, mathematical signs, symbols and currency.
    grupo(u" \u00A0\t\n\v\f\r");
    grupo(u"!\"#$%&()*,./:;?@[\\]^_`{}");
    grupo(u"\u00A1\u00A7\u00A8\u00AF\u00B4\u00B6\u00B7\u00B8\u00BB\u00BF\u02C6\u02DC\u2017\u2018\u2019\u201A\u201C"
          u"\u201D\u201E\u2020\u2021\u2022\u2026\u2030\u2039\u203A");
    grupo(u"+<=>|~\u00AB\u00AC\u00B1\u00D7\u00F7");
    grupo(u"\u00A2\u00A3\u00A4\u00A5\u20AC\u00A6\u00A9\u00AE\u00B0\u2122");
    grupo(u"\u2500\u2502\u250C\u2510\u2514\u2518\u251C\u2524\u252C\u2534\u253C\u2550\u2551\u2554\u2557\u255A\u255D"
          u"\u2560\u2563\u2566\u2569\u256C\u2580\u2584\u2588\u2591\u2592\u2593\u25A0");

    // Digits, the fractions between 0 and 1 by their value.
    grupo(u"0\u00BC\u00BD\u00BE123456789");
    auto variante = [&](char16_t c, char16_t base, uint8_t acento) {
        Peso p = t.Em(base);
        p.secundaria = acento;
        t.Em(c) = p;
    };
    variante(u'\u00B9', u'1', Elevado);
    variante(u'\u00B2', u'2', Elevado);
    variante(u'\u00B3', u'3', Elevado);

    // Letters: each base letter in both cases, then its accented forms.
    for (char16_t l = u'a'; l <= u'z'; ++l) {
        t.Em(l) = Peso{proxima, 0, Nenhum, Genero::Normal};
        t.Em(static_cast<char16_t>(l - u'a' + u'A')) = Peso{proxima, 0, Nenhum, Genero::Normal};
        ++proxima;
    }
    struct Acentuada {
        char16_t minuscula, maiuscula, base;
        uint8_t acento;
    };
    const Acentuada acentuadas[] = {
        {u'\u00E0', u'\u00C0', u'a', Grave},       {u'\u00E1', u'\u00C1', u'a', Agudo},
        {u'\u00E2', u'\u00C2', u'a', Circunflexo}, {u'\u00E3', u'\u00C3', u'a', Til},
        {u'\u00E4', u'\u00C4', u'a', Trema},       {u'\u00E5', u'\u00C5', u'a', Anel},
        {u'\u00E7', u'\u00C7', u'c', Cedilha},     {u'\u00F0', u'\u00D0', u'd', Eth},
        {u'\u00E8', u'\u00C8', u'e', Grave},       {u'\u00E9', u'\u00C9', u'e', Agudo},
        {u'\u00EA', u'\u00CA', u'e', Circunflexo}, {u'\u00EB', u'\u00CB', u'e', Trema},
        {u'\u00EC', u'\u00CC', u'i', Grave},       {u'\u00ED', u'\u00CD', u'i', Agudo},
        {u'\u00EE', u'\u00CE', u'i', Circunflexo}, {u'\u00EF', u'\u00CF', u'i', Trema},
        {u'\u00F1', u'\u00D1', u'n', Til},         {u'\u00F2', u'\u00D2', u'o', Grave},
        {u'\u00F3', u'\u00D3', u'o', Agudo},       {u'\u00F4', u'\u00D4', u'o', Circunflexo},
        {u'\u00F5', u'\u00D5', u'o', Til},         {u'\u00F6', u'\u00D6', u'o', Trema},
        {u'\u00F8', u'\u00D8', u'o', Barra},       {u'\u0161', u'\u0160', u's', Caron},
        {u'\u00F9', u'\u00D9', u'u', Grave},       {u'\u00FA', u'\u00DA', u'u', Agudo},
        {u'\u00FB', u'\u00DB', u'u', Circunflexo}, {u'\u00FC', u'\u00DC', u'u', Trema},
        {u'\u00FD', u'\u00DD', u'y', Agudo},       {u'\u00FF', u'\u0178', u'y', Trema},
        {u'\u017E', u'\u017D', u'z', Caron},
    };
    for (const Acentuada &a : acentuadas) {
        variante(a.minuscula, a.base, a.acento);
        variante(a.maiuscula, a.base, a.acento);
    }
    variante(u'\u00AA', u'a', Elevado);
    variante(u'\u00BA', u'o', Elevado);
    variante(u'\u0131', u'i', SemPonto);
    variante(u'\u0192', u'f', Gancho);
    // Greek after the Latin letters: the micro sign is a mu.
    t.Em(u'\u00B5') = Peso{proxima++, 0, Nenhum, Genero::Normal};

    auto expansao = [&](char16_t c, char16_t primeira, char16_t segunda) {
        t.Em(c) = Peso{t.Em(primeira).primaria, t.Em(segunda).primaria, Nenhum, Genero::Expansao};
    };
    expansao(u'\u00DF', u's', u's');
    for (char16_t c : {u'\u00E6', u'\u00C6'})
        expansao(c, u'a', u'e');
    for (char16_t c : {u'\u0153', u'\u0152'})
        expansao(c, u'o', u'e');
    for (char16_t c : {u'\u00FE', u'\u00DE'})
        expansao(c, u't', u'h');

    // Left out of the first levels: control characters, apostrophe, hyphens.
    uint32_t especial = 3;
    auto especiais = [&](char16_t de, char16_t ate) {
        for (char16_t c = de; c <= ate; ++c)
            t.Em(c) = Peso{especial++, 0, Nenhum, Genero::Especial};
    };
    especiais(1, 8);
    especiais(0x0E, 0x1F);
    especiais(0x7F, 0x9F);
    especial = 0x80;
    for (char16_t c : {u'\'', u'-', u'\u00AD', u'\u2013', u'\u2014'})
        t.Em(c) = Peso{especial++, 0, Nenhum, Genero::Especial};
    t.Em(0) = Peso{0, 0, Nenhum, Genero::Ignorado};

    for (char16_t c = 0; c < 0x80; ++c)
        t.asciiEspecial[c] = t.baixos[c].genero != Genero::Normal;
    return t;
}

const Tabela &Pesos()
{
    static const Tabela t = ConstroiTabela();
    return t;
}

// The ASCII characters' primaries, read without a look-up of the table's kind.
struct Ascii {
    std::array<uint32_t, 0x80> primaria{};
    std::array<bool, 0x80> especial{};
};

const Ascii &PesosAscii()
{
    static const Ascii a = [] {
        Ascii r;
        const Tabela &t = Pesos();
        for (std::size_t c = 0; c < 0x80; ++c) {
            r.primaria[c] = t.baixos[c].primaria;
            r.especial[c] = t.asciiEspecial[c];
        }
        return r;
    }();
    return a;
}

Peso PesoDe(uint32_t c)
{
    const Tabela &t = Pesos();
    if (c < t.baixos.size())
        return t.baixos[c];
    if (c <= 0xFFFF) {
        const auto it = std::lower_bound(t.altos.begin(), t.altos.end(), static_cast<char16_t>(c),
                                         [](const std::pair<char16_t, Peso> &a, char16_t b) { return a.first < b; });
        if (it != t.altos.end() && it->first == c)
            return it->second;
    }
    return Peso{ForaDasPaginas + QChar::toCaseFolded(c), 0, Nenhum, Genero::Normal};
}

// One code point of UTF-8 text; a byte that starts none stands for itself
// past the code points.
uint32_t LeCodigo(const unsigned char *&p, const unsigned char *fim)
{
    const unsigned char b = *p++;
    if (b < 0x80)
        return b;
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
    if (extra < 0 || fim - p < extra)
        return 0x110000u + b;
    uint32_t c = b & (0x3Fu >> extra);
    for (int i = 0; i < extra; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0x110000u + b;
        c = (c << 6) | (p[i] & 0x3Fu);
    }
    p += extra;
    return c;
}

// The collation elements of one text, level by level.
struct Chave {
    std::vector<uint32_t> primarias;
    std::vector<uint8_t> secundarias;
    std::vector<uint32_t> especiais; // (0xFFFF - primaries before it) << 16 | weight

    void Constroi(const char *texto, int n)
    {
        primarias.clear();
        secundarias.clear();
        especiais.clear();
        const auto *p = reinterpret_cast<const unsigned char *>(texto);
        const auto *fim = p + n;
        while (p < fim) {
            const Peso w = PesoDe(LeCodigo(p, fim));
            switch (w.genero) {
            case Genero::Normal:
                primarias.push_back(w.primaria);
                secundarias.push_back(w.secundaria);
                break;
            case Genero::Expansao:
                primarias.push_back(w.primaria);
                primarias.push_back(w.segunda);
                secundarias.push_back(Nenhum);
                secundarias.push_back(Nenhum);
                break;
            case Genero::Especial: {
                const uint32_t posicao = 0xFFFFu - std::min<uint32_t>(static_cast<uint32_t>(primarias.size()), 0xFFFFu);
                especiais.push_back(posicao << 16 | w.primaria);
                break;
            }
            case Genero::Ignorado:
                break;
            }
        }
    }
};

template <typename T>
int Compara(const std::vector<T> &a, const std::vector<T> &b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

int ComparaCompleto(const char *a, int na, const char *b, int nb)
{
    thread_local Chave ka, kb;
    ka.Constroi(a, na);
    kb.Constroi(b, nb);
    if (const int r = Compara(ka.primarias, kb.primarias))
        return r;
    if (const int r = Compara(ka.secundarias, kb.secundarias))
        return r;
    return Compara(ka.especiais, kb.especiais);
}

// Level 4 of two ASCII texts equal in the levels before: their hyphens,
// apostrophes and control characters, each by how many characters weigh
// before it, then by its weight.
int ComparaEspeciaisAscii(const char *a, int na, const char *b, int nb)
{
    const Ascii &w = PesosAscii();
    struct Cursor {
        const char *s;
        int n, i = 0;
        uint32_t primarias = 0;
        bool Proximo(const Ascii &w, uint32_t &entrada)
        {
            while (i < n) {
                const auto c = static_cast<unsigned char>(s[i++]);
                if (!w.especial[c]) {
                    ++primarias;
                    continue;
                }
                if (c == 0) // ignored
                    continue;
                entrada = (0xFFFFu - std::min<uint32_t>(primarias, 0xFFFFu)) << 16 | w.primaria[c];
                return true;
            }
            return false;
        }
    };
    Cursor ca{a, na}, cb{b, nb};
    for (;;) {
        uint32_t ea = 0, eb = 0;
        const bool ha = ca.Proximo(w, ea), hb = cb.Proximo(w, eb);
        if (!ha || !hb)
            return ha == hb ? 0 : ha ? 1 : -1;
        if (ea != eb)
            return ea < eb ? -1 : 1;
    }
}

int SemBrancosFinais(const char *s, int n)
{
    while (n > 0 && s[n - 1] == ' ')
        --n;
    return n;
}

} // namespace

int ComparaTextoBD(const char *a, int na, const char *b, int nb)
{
    na = SemBrancosFinais(a, na);
    nb = SemBrancosFinais(b, nb);
    // The same bytes are the same text (equal keys of an index, equal dates).
    if (na == nb && std::memcmp(a, b, static_cast<std::size_t>(na)) == 0)
        return 0;
    // ASCII fast path, where most codes and names compare: one primary per
    // character, no accent; hyphens and apostrophes skipped, and compared
    // last only when all else is equal.
    const Ascii &w = PesosAscii();
    int i = 0, j = 0;
    bool especiais = false;
    for (;;) {
        while (i < na && static_cast<unsigned char>(a[i]) < 0x80 && w.especial[static_cast<unsigned char>(a[i])]) {
            especiais = true;
            ++i;
        }
        while (j < nb && static_cast<unsigned char>(b[j]) < 0x80 && w.especial[static_cast<unsigned char>(b[j])]) {
            especiais = true;
            ++j;
        }
        if (i == na || j == nb)
            break;
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[j]);
        if (ca >= 0x80 || cb >= 0x80)
            return ComparaCompleto(a, na, b, nb);
        if (w.primaria[ca] != w.primaria[cb])
            return w.primaria[ca] < w.primaria[cb] ? -1 : 1;
        ++i;
        ++j;
    }
    // What is left of the longer text may expand to nothing (an ignored
    // character) only outside ASCII.
    for (int k = i; k < na; ++k)
        if (static_cast<unsigned char>(a[k]) >= 0x80)
            return ComparaCompleto(a, na, b, nb);
    for (int k = j; k < nb; ++k)
        if (static_cast<unsigned char>(b[k]) >= 0x80)
            return ComparaCompleto(a, na, b, nb);
    if (i < na)
        return 1;
    if (j < nb)
        return -1;
    return especiais ? ComparaEspeciaisAscii(a, na, b, nb) : 0;
}
