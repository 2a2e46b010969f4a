#include "dbase/AbreDbf.h"

#include <QFile>

#include <cstdio>
#include <cstring>

namespace {

// shapelib opens "<name>.dbf" or "<name>.DBF" only; these hooks make it open
// the exact path already found, and keep its messages off the console. They
// also keep the file position, so that reading the records in order costs no
// seek per record.
thread_local const char *caminhoAbrir = nullptr;

thread_local int tamanhoRegistoAbrir = 0;

struct Fluxo {
    std::FILE *f;
    SAOffset posicao;
    int tamanhoRegisto; // read in place of the header's, when not 0
};

Fluxo *F(SAFile s)
{
    return reinterpret_cast<Fluxo *>(s);
}

SAFile AbreExacto(const char *nome, const char *acesso)
{
    const std::size_t n = std::strlen(nome);
    const bool ehDbf = n >= 4 && (std::strcmp(nome + n - 4, ".dbf") == 0 || std::strcmp(nome + n - 4, ".DBF") == 0);
    if (!ehDbf || !caminhoAbrir)
        return nullptr; // no .cpg: the code page comes from the header byte
    std::FILE *f = std::fopen(caminhoAbrir, acesso);
    if (!f)
        return nullptr;
    std::setvbuf(f, nullptr, _IOFBF, 1 << 16);
    return reinterpret_cast<SAFile>(new Fluxo{f, 0, tamanhoRegistoAbrir});
}

SAOffset Le(void *p, SAOffset tamanho, SAOffset n, SAFile s)
{
    const SAOffset inicio = F(s)->posicao;
    const std::size_t lidos = std::fread(p, tamanho, n, F(s)->f);
    F(s)->posicao += lidos * tamanho;
    // The record length of the header (bytes 10 and 11) given by the caller.
    const int tamanhoRegisto = F(s)->tamanhoRegisto;
    if (tamanhoRegisto > 0 && inicio <= 10 && inicio + static_cast<SAOffset>(lidos * tamanho) >= 12) {
        auto *b = static_cast<unsigned char *>(p) + (10 - inicio);
        b[0] = static_cast<unsigned char>(tamanhoRegisto & 0xff);
        b[1] = static_cast<unsigned char>(tamanhoRegisto >> 8);
    }
    if (lidos != n) // a short read leaves the position unknown
        F(s)->posicao = static_cast<SAOffset>(std::ftell(F(s)->f));
    return lidos;
}

SAOffset Escreve(void *, SAOffset, SAOffset, SAFile)
{
    return 0; // opened for reading only
}

SAOffset Posiciona(SAFile s, SAOffset deslocamento, int origem)
{
    if (origem == SEEK_SET && deslocamento == F(s)->posicao)
        return 0;
    const int r = std::fseek(F(s)->f, static_cast<long>(deslocamento), origem);
    F(s)->posicao = static_cast<SAOffset>(std::ftell(F(s)->f));
    return static_cast<SAOffset>(r);
}

SAOffset Posicao(SAFile s)
{
    return F(s)->posicao;
}

int Descarrega(SAFile s)
{
    return std::fflush(F(s)->f);
}

int Fecha(SAFile s)
{
    const int r = std::fclose(F(s)->f);
    delete F(s);
    return r;
}

void Cala(const char *) {}

SAHooks Ganchos()
{
    SAHooks h;
    SASetupDefaultHooks(&h);
    h.FOpen = AbreExacto;
    h.FRead = Le;
    h.FWrite = Escreve;
    h.FSeek = Posiciona;
    h.FTell = Posicao;
    h.FFlush = Descarrega;
    h.FClose = Fecha;
    h.Error = Cala;
    return h;
}

} // namespace

DBFHandle AbreDbf(const QString &caminho, int tamanhoRegisto)
{
    SAHooks ganchos = Ganchos();
    const QByteArray nativo = QFile::encodeName(caminho);
    caminhoAbrir = nativo.constData();
    tamanhoRegistoAbrir = tamanhoRegisto;
    // Any name ending in ".dbf": the hook opens the real path.
    DBFHandle h = DBFOpenLL("ficheiro.dbf", "rb", &ganchos);
    caminhoAbrir = nullptr;
    tamanhoRegistoAbrir = 0;
    return h;
}
