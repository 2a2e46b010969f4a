/*
 * Keeps the name of the running command in a static string and, when the database field is set, a
 * report file headed for that command. Each RelatorioComando saves the previous name and restores
 * it on destruction, so nested commands unwind in order. The other functions open the target for a
 * command, or end it with an error line that names the command.
 */
#include "common/RelatorioComando.h"

#include "common/Janela.h"
#include "common/MensagemErro.h"
#include "common/Relatorio.h"
#include "db/ErroBD.h"
#include "db/Ligacao.h"

namespace {

QString &ComandoActual()
{
    static QString comando;
    return comando;
}

} // namespace

RelatorioComando::RelatorioComando(const QString &comando, FicheiroRelatorio::Cabecalho quando,
                                   const QString &cabecalho)
    : anterior_(ComandoActual())
{
    ComandoActual() = comando;
    const JanelaConversor &j = frmConversor();
    // Without a database the file has nothing to be named by: the box and the
    // report's box say it alone.
    if (!j.BaseDados().trimmed().isEmpty())
        ficheiro_.emplace(j.Servidor(), j.BaseDados(), cabecalho.isEmpty() ? comando : cabecalho, QStringList(), quando);
}

RelatorioComando::~RelatorioComando()
{
    // The file is closed while this command's name is still current, before the previous name is
    // restored.
    ficheiro_.reset();
    ComandoActual() = anterior_;
}

QString RelatorioComando::Actual()
{
    return ComandoActual();
}

bool AbreDestinoComando(Ligacao &ligacao, int tempoComando, int tempoLigacao)
{
    JanelaConversor &j = frmConversor();
    if (j.Servidor().trimmed().isEmpty())
        return false;
    try {
        // Closed first so that each command starts from a fresh connection. Only ErroBD is caught;
        // any other exception leaves this function.
        ligacao.Fecha();
        ligacao.Abre(j.Servidor(), j.BaseDados(), j.Login(), j.Password(), tempoComando, tempoLigacao);
        return true;
    } catch (const ErroBD &e) {
        ligacao.Fecha();
        TerminaAntesDoInicio(TextoFalhaLigacao(j.Servidor(), j.BaseDados(), e), JanelaConversor::Icone::Erro);
        return false;
    }
}

void TerminaComErro(const std::exception &erro, JanelaConversor::Icone icone, const QString &titulo)
{
    RelataErroFinal(RelatorioComando::Actual(), erro);
    frmConversor().MensagemFinal(TextoErroFinal(erro), icone, titulo);
}
