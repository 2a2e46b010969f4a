/*
 * Turns bytes of dBase text into a QString under a given code page, and guesses a code page for
 * Portuguese text when the header names none. PaginaDoLdid maps the header's language-driver byte
 * to a page number through a fixed table. A Descodificador for a multi-byte page keeps an iconv
 * converter that every call uses. For a single-byte page it builds a 256-entry table once, after
 * which decoding is one lookup per byte. EscolhaPaginaPortuguesa holds two single-byte decoders,
 * and Acumula scores each chunk under both; callers feed text until Decidida is true, then read
 * Pagina.
 */
#include "dbase/PaginaCodigo.h"

#include "db/ConversorIconv.h"
#include "db/ErroBD.h"

#include <cerrno>
#include <cstdlib>
#include <iconv.h>
#include <vector>

namespace {

struct Ldid {
    uint8_t byte;
    int pagina;
};

// The language-driver bytes of dBase, FoxPro and Clipper files.
constexpr Ldid TabelaLdid[] = {
    {0x01, 437},   {0x02, 850},   {0x03, 1252},  {0x04, 10000}, {0x08, 865},   {0x09, 437},
    {0x0A, 850},   {0x0B, 437},   {0x0D, 437},   {0x0E, 850},   {0x0F, 437},   {0x10, 850},
    {0x11, 437},   {0x12, 850},   {0x13, 932},   {0x14, 850},   {0x15, 437},   {0x16, 850},
    {0x17, 865},   {0x18, 437},   {0x19, 437},   {0x1A, 850},   {0x1B, 437},   {0x1C, 863},
    {0x1D, 850},   {0x1F, 852},   {0x22, 852},   {0x23, 852},   {0x24, 860},   {0x25, 850},
    {0x26, 866},   {0x37, 850},   {0x40, 852},   {0x4D, 936},   {0x4E, 949},   {0x4F, 950},
    {0x50, 874},   {0x57, 1252},  {0x58, 1252},  {0x59, 1252},  {0x64, 852},   {0x65, 866},
    {0x66, 865},   {0x67, 861},   {0x6A, 737},   {0x6B, 857},   {0x6C, 863},   {0x78, 950},
    {0x79, 949},   {0x7A, 936},   {0x7B, 932},   {0x7C, 874},   {0x86, 737},   {0x87, 852},
    {0x88, 857},   {0xC8, 1250},  {0xC9, 1251},  {0xCA, 1254},  {0xCB, 1253},  {0xCC, 1257},
};

// Opens a converter from the page's iconv name to UTF-16LE, the layout of QString's units;
// iconv_open signals failure with (iconv_t)-1, which is turned here into ErroBD naming the page.
iconv_t AbreIconv(int pagina)
{
    iconv_t c = iconv_open("UTF-16LE", NomeIconv(pagina).constData());
    if (c == reinterpret_cast<iconv_t>(-1))
        throw ErroBD(ErrosBD::Generico,
                     QStringLiteral("O sistema não converte texto da página de código %1.").arg(pagina));
    return c;
}

// Letters of Portuguese text outside ASCII.
bool LetraPortuguesa(char16_t c)
{
    static const QString letras = QStringLiteral("áàâãçéêíóôõúüÁÀÂÃÇÉÊÍÓÔÕÚÜºª");
    return letras.contains(QChar(c));
}

// How much the decoded text reads as Portuguese: each character outside ASCII
// that is a Portuguese letter counts, more so when its case agrees with the
// letters beside it; any other such character counts against.
long Pontua(const std::vector<char16_t> &texto, const std::vector<bool> &alto)
{
    long pontos = 0;
    const std::size_t n = texto.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Only bytes at or above 0x80 score: ASCII reads the same under both pages, so it cannot
        // tell them apart.
        if (!alto[i])
            continue;
        const QChar c(texto[i]);
        if (!LetraPortuguesa(texto[i])) {
            pontos -= 1;
            continue;
        }
        // A Portuguese mark without case, such as º or ª, scores 1 with no look at its neighbours.
        if (!c.isLetter() || (!c.isUpper() && !c.isLower())) {
            pontos += 1;
            continue;
        }
        int concordam = 0, discordam = 0;
        for (std::size_t j : {i - 1, i + 1}) {
            if (j >= n) // i - 1 wraps past the start
                continue;
            const QChar v(texto[j]);
            if (!v.isLetter())
                continue;
            if (v.isUpper() == c.isUpper())
                ++concordam;
            else
                ++discordam;
        }
        // Example: a lower-case ç between two lower-case letters has two agreeing and none
        // disagreeing, so it scores 2. Beside one upper and one lower letter, or with no letter
        // beside it, it scores 1. Any high character outside the list scores -1.
        pontos += (concordam > 0 && discordam == 0) ? 2 : 1;
    }
    return pontos;
}

} // namespace

int PaginaDoLdid(uint8_t ldid)
{
    // Linear search: the first entry with the byte wins, and 0 marks a byte the table lacks.
    for (const Ldid &l : TabelaLdid)
        if (l.byte == ldid)
            return l.pagina;
    return 0;
}

Descodificador::Descodificador(int paginaCodigo) : pagina_(paginaCodigo)
{
    // A multi-byte page cannot be a per-byte table, so its converter stays open in iconv_ for the
    // object's life.
    if (PaginaMultiByte(paginaCodigo)) {
        umByte_ = false;
        iconv_ = std::make_unique<ConversorIconv>(AbreIconv(paginaCodigo));
        return;
    }
    // A single-byte page is one table of 256 characters, built once.
    iconv_t c = AbreIconv(paginaCodigo);
    const std::array<char16_t, 128> superior = MetadeSuperior(c);
    // Bytes below 0x80 map to themselves; only the upper half comes from the converter, which is
    // closed once the table is full.
    for (int b = 0; b < 0x80; ++b)
        tabela_[b] = static_cast<char16_t>(b);
    for (int b = 0x80; b < 0x100; ++b)
        tabela_[b] = superior[static_cast<std::size_t>(b - 0x80)];
    iconv_close(c);
}

Descodificador::~Descodificador() = default;

QString Descodificador::Descodifica(const char *bytes, int n) const
{
    if (umByte_) {
        QString r(n, Qt::Uninitialized);
        QChar *d = r.data();
        for (int i = 0; i < n; ++i)
            d[i] = QChar(tabela_[static_cast<unsigned char>(bytes[i])]);
        return r;
    }
    // One output unit per input byte, plus one. When it fills, E2BIG ends the loop and the text
    // decoded so far is returned.
    std::vector<char16_t> saida(static_cast<std::size_t>(n) + 1);
    char *pe = const_cast<char *>(bytes);
    char *ps = reinterpret_cast<char *>(saida.data());
    std::size_t ne = static_cast<std::size_t>(n), ns = saida.size() * sizeof(char16_t);
    // Resets the converter's shift state so that whatever an earlier call left does not change how
    // this text starts.
    iconv(iconv_->c, nullptr, nullptr, nullptr, nullptr);
    while (ne > 0) {
        if (iconv(iconv_->c, &pe, &ne, &ps, &ns) != static_cast<std::size_t>(-1))
            break;
        if (errno == E2BIG || ns < sizeof(char16_t))
            break;
        // A byte that does not decode becomes the replacement character. Some
        // converters fail having taken every byte (CP949 with A2 E8): then
        // nothing is left to skip.
        *reinterpret_cast<char16_t *>(ps) = u'\uFFFD';
        ps += sizeof(char16_t);
        ns -= sizeof(char16_t);
        if (ne == 0)
            break;
        // Skips one byte past the failure and resets the state before trying the rest.
        ++pe;
        --ne;
        iconv(iconv_->c, nullptr, nullptr, nullptr, nullptr);
    }
    // The length comes from how far the output pointer moved, not from the buffer's size.
    const auto escritos = (reinterpret_cast<char16_t *>(ps) - saida.data());
    return QString(reinterpret_cast<const QChar *>(saida.data()), static_cast<qsizetype>(escritos));
}

EscolhaPaginaPortuguesa::EscolhaPaginaPortuguesa() : dos_(Dos), windows_(Windows) {}

void EscolhaPaginaPortuguesa::Acumula(const char *bytes, int n)
{
    bool temAlto = false;
    // A chunk with no byte at or above 0x80 would score 0 under both pages, so it is skipped
    // before any decoding.
    for (int i = 0; i < n && !temAlto; ++i)
        temAlto = static_cast<unsigned char>(bytes[i]) >= 0x80;
    if (!temAlto)
        return;
    std::vector<char16_t> comoDos(static_cast<std::size_t>(n)), comoWindows(static_cast<std::size_t>(n));
    std::vector<bool> alto(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        comoDos[static_cast<std::size_t>(i)] = dos_.Caracter(b);
        comoWindows[static_cast<std::size_t>(i)] = windows_.Caracter(b);
        alto[static_cast<std::size_t>(i)] = b >= 0x80;
    }
    pontosDos_ += Pontua(comoDos, alto);
    pontosWindows_ += Pontua(comoWindows, alto);
}

bool EscolhaPaginaPortuguesa::Decidida() const
{
    // Decided once the scores differ by 64 or more, e.g. 70 against 5. Until then Pagina still
    // answers, with 850 on a tie.
    return std::labs(pontosDos_ - pontosWindows_) >= 64;
}
