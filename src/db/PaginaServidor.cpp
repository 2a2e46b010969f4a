#include "db/PaginaServidor.h"

#include "db/ConversorIconv.h"

#include <cstddef>

PaginaServidor::PaginaServidor(int pagina) : pagina_(pagina)
{
    if (pagina == 65001) {
        todos_ = true;
        return;
    }
    if (pagina <= 0)
        return;
    if (PaginaMultiByte(pagina)) {
        iconv_t c = iconv_open(NomeIconv(pagina).constData(), "UTF-16LE");
        if (c != reinterpret_cast<iconv_t>(-1))
            iconv_ = std::make_unique<ConversorIconv>(c);
        else
            pagina_ = 0;
        return;
    }
    iconv_t c = iconv_open("UTF-16LE", NomeIconv(pagina).constData());
    if (c == reinterpret_cast<iconv_t>(-1)) {
        pagina_ = 0;
        return;
    }
    // Units below 0x80 are marked held on any single-byte page without asking iconv. Above them,
    // only the units MetadeSuperior yields, other than U+FFFD, are held.
    mapa_.assign(0x10000, false);
    for (int u = 0; u < 0x80; ++u)
        mapa_[static_cast<std::size_t>(u)] = true;
    for (const char16_t u : MetadeSuperior(c))
        if (u != u'\uFFFD')
            mapa_[u] = true;
    iconv_close(c);
}

PaginaServidor::~PaginaServidor() = default;
PaginaServidor::PaginaServidor(PaginaServidor &&) noexcept = default;
PaginaServidor &PaginaServidor::operator=(PaginaServidor &&) noexcept = default;

bool PaginaServidor::Representa(QStringView texto) const
{
    if (todos_)
        return true;
    if (pagina_ <= 0)
        return false;
    // A text made only of units below 0x80 fits any open page, and skips both the table and iconv.
    bool ascii = true;
    for (QChar c : texto)
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii)
        return true;
    if (!mapa_.empty()) {
        for (QChar c : texto)
            if (!mapa_[c.unicode()])
                return false;
        return true;
    }
    if (!iconv_)
        return false;
    // The text gets four output bytes per UTF-16 unit, plus four. The reset first keeps a shift
    // state left by an earlier call out of this one. The text fits only when iconv reports no
    // error and has consumed every input byte.
    QByteArray saida(texto.size() * 4 + 4, Qt::Uninitialized);
    char *pe = const_cast<char *>(reinterpret_cast<const char *>(texto.utf16()));
    std::size_t ne = static_cast<std::size_t>(texto.size()) * 2;
    char *ps = saida.data();
    std::size_t ns = static_cast<std::size_t>(saida.size());
    iconv(iconv_->c, nullptr, nullptr, nullptr, nullptr);
    return iconv(iconv_->c, &pe, &ne, &ps, &ns) != static_cast<std::size_t>(-1) && ne == 0;
}

qsizetype PaginaServidor::Comprimento(QStringView texto) const
{
    if (todos_)
        return texto.toUtf8().size();
    // Without iconv_ the count is in characters, a surrogate pair as one: "a" followed by one pair
    // gives 2.
    qsizetype caracteres = 0;
    for (qsizetype i = 0; i < texto.size(); ++i, ++caracteres)
        if (texto.at(i).isHighSurrogate() && i + 1 < texto.size() && texto.at(i + 1).isLowSurrogate())
            ++i;
    if (!iconv_)
        return caracteres;
    // Each character on its own: one the page lacks is stored as "?".
    qsizetype bytes = 0;
    // Converting each character alone lets a character the page lacks fail by itself and add 1,
    // while the rest add their own byte counts.
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const qsizetype n = texto.at(i).isHighSurrogate() && i + 1 < texto.size() ? 2 : 1;
        char saida[16];
        char *pe = const_cast<char *>(reinterpret_cast<const char *>(texto.utf16() + i));
        std::size_t ne = static_cast<std::size_t>(n) * 2;
        char *ps = saida;
        std::size_t ns = sizeof(saida);
        iconv(iconv_->c, nullptr, nullptr, nullptr, nullptr);
        const bool convertido = iconv(iconv_->c, &pe, &ne, &ps, &ns) != static_cast<std::size_t>(-1) && ne == 0;
        bytes += convertido ? static_cast<qsizetype>(sizeof(saida) - ns) : 1;
        i += n - 1;
    }
    return bytes;
}

QString PaginaServidor::Inicio(QStringView texto, qsizetype n) const
{
    qsizetype fim = 0;
    qsizetype usados = 0;
    while (fim < texto.size()) {
        const qsizetype k =
            texto.at(fim).isHighSurrogate() && fim + 1 < texto.size() && texto.at(fim + 1).isLowSurrogate() ? 2 : 1;
        usados += Comprimento(texto.mid(fim, k));
        if (usados > n)
            break;
        fim += k;
    }
    return texto.left(fim).toString();
}
