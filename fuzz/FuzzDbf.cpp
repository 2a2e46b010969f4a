// libFuzzer target: the dBase reader and the staging copy of one file, on
// whatever bytes the fuzzer makes. A refusal is an ErroBD; anything else (a
// crash, a sanitizer's report, a reading that disagrees with its own count,
// another exception) is a fault.

#include "app/ConverteDbfParaSql.h"
#include "common/Janela.h"
#include "db/ErroBD.h"
#include "db/Ligacao.h"
#include "dbase/FicheiroDbf.h"
#include "support/JanelaFalsa.h"
#include "support/LeituraDbf.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

const QString NomeFicheiro = QStringLiteral("ZDFUZ.DBF");
const QString Base = QStringLiteral("Fuzz");

struct Ambiente {
    QTemporaryDir fontes;
    QTemporaryDir servidor{QDir(QFileInfo::exists(QStringLiteral("/dev/shm")) ? QStringLiteral("/dev/shm") : QDir::tempPath())
                               .filePath(QStringLiteral("fuzz-dbf-XXXXXX"))};
    JanelaFalsa janela;
    Ligacao staging; // drops the table of the last copy
};

Ambiente *ambiente = nullptr;

[[noreturn]] void Falha(const char *o_que)
{
    std::fprintf(stderr, "fuzz_dbf: %s\n", o_que);
    std::abort();
}

// True when the reader takes the file whole.
bool LeFicheiro(const QString &caminho)
{
    try {
        FicheiroDbf f;
        f.Abre(caminho);
        const int contados = f.ContaRegistos();
        const auto linhas = LeTudoDbf(f);
        if (static_cast<int>(linhas.size()) != contados)
            Falha("as linhas lidas não são as contadas");
        return true;
    } catch (const ErroBD &) {
        return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    ambiente = new Ambiente;
    if (!ambiente->fontes.isValid() || !ambiente->servidor.isValid())
        Falha("sem pastas temporárias");
    const QString servidor = QStringLiteral("sqlite:") + ambiente->servidor.path();
    {
        Ligacao master;
        master.Abre(servidor, QStringLiteral("MASTER"), QStringLiteral("sa"), QString(), 30, 15);
        master.CriaBaseDados(QStringLiteral("ZD_") + Base);
    }
    ambiente->staging.Abre(servidor, QStringLiteral("ZD_") + Base, QStringLiteral("sa"), QString(), 30, 15);
    JanelaFalsa &j = ambiente->janela;
    j.servidor = servidor;
    j.baseDados = Base;
    j.caminho = ambiente->fontes.path();
    DefineJanela(&j);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho)
{
    const QString caminho = QDir(ambiente->fontes.path()).filePath(NomeFicheiro);
    {
        QFile f(caminho);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            Falha("não foi possível escrever o ficheiro");
        f.write(reinterpret_cast<const char *>(dados), static_cast<qint64>(tamanho));
    }

    // A file the reader refuses is refused by the copy at its first read:
    // only the others go on to the copy, which is what costs time.
    if (!LeFicheiro(caminho))
        return 0;

    try {
        ambiente->staging.Executa(QStringLiteral("drop table if exists ZDFUZ"));
        ambiente->staging.ConfirmaGrupo();
    } catch (const ErroBD &) {
        Falha("a tabela da cópia anterior ficou");
    }
    try {
        QString nome = NomeFicheiro;
        CopiaFicheiroDbfParaSql(nome);
    } catch (const ErroBD &) {
    }

    // The fake window keeps what it was told: not across inputs.
    JanelaFalsa &j = ambiente->janela;
    j.mensagens.clear();
    j.estados.clear();
    j.relatorio.clear();
    j.cursorEspera = 0;
    return 0;
}
