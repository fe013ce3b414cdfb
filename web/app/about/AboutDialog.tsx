// The About dialog: mark, name, version, the verse, why the strict default exists, the person behind
// it, the dedication, thanks, the tour's entry and the sources with their licences. It exists only
// while open and stores nothing.
import { BriefcaseBusiness, UsersRound, X } from 'lucide-react';
import { useEffect, useRef } from 'react';
import { createPortal } from 'react-dom';
import ExternalLink from './ExternalLink';
import {
  aboutLinks,
  aboutPeople,
  aboutTexts as t,
  appVersion,
  primaryCreditLicence,
  secondaryCreditLicence,
  socialPageAddress,
} from './content';
import { ModalDialog } from '../../frame/ui/ModalDialog';

export const ABOUT_FOCUSABLE = 'button, a[href], summary';

export interface AboutDialogProps {
  onClose(): void;
  onTour(): void;
}

export default function AboutDialog({ onClose, onTour }: AboutDialogProps) {
  const closeButton = useRef<HTMLButtonElement>(null);

  // The page behind stays still while the dialog is open; the close button takes the first focus.
  useEffect(() => {
    const { overflow, paddingRight } = document.body.style;
    // The page holds still under the dialog; the room its scroll bar took is kept as padding, so the
    // page does not move sideways as the bar goes and comes back.
    const bar = window.innerWidth - document.documentElement.clientWidth;
    document.body.style.overflow = 'hidden';
    if (bar > 0) document.body.style.paddingRight = `${bar}px`;
    closeButton.current?.focus();
    return () => {
      document.body.style.overflow = overflow;
      document.body.style.paddingRight = paddingRight;
    };
  }, []);

  return createPortal(
    <ModalDialog
      backdropClass="salvek-about-backdrop"
      className="salvek-about"
      labelledBy="salvek-about-title"
      focusable={ABOUT_FOCUSABLE}
      onClose={onClose}
    >
      <button ref={closeButton} type="button" className="salvek-about-close" aria-label={t.close} onClick={onClose}>
        <X size={19} aria-hidden="true" />
      </button>
      <header>
        <span className="salvek-about-mark" aria-hidden="true">
          <img src="/brand/salvek-mark.svg" alt="" width={64} height={64} />
        </span>
        <h1 id="salvek-about-title">{t.title}</h1>
        <p>{t.tagline}</p>
        <small>
          {t.versionLead}
          <bdi>{appVersion}</bdi>
          {t.versionTail}
        </small>
        <div className="salvek-about-social">
          <ExternalLink address={socialPageAddress} label={t.social} iconOnly>
            <UsersRound size={19} aria-hidden="true" />
          </ExternalLink>
        </div>
      </header>
      <figure className="salvek-about-verse">
        <blockquote>{t.verse}</blockquote>
        <figcaption>{t.verseSource}</figcaption>
      </figure>
      <p>{t.purpose}</p>
      <details className="salvek-about-story">
        <summary title={t.storyTooltip}>{t.storyTitle}</summary>
        <p>{t.story}</p>
      </details>
      <section>
        <h2>{t.behindTitle}</h2>
        <p>{t.behind}</p>
        <p className="salvek-about-contact">
          {t.contactLead}
          <ExternalLink address={aboutLinks.authorProfile} label={t.contactLabel}>
            <BriefcaseBusiness size={14} aria-hidden="true" />
            <span>{aboutPeople.author.firstName}</span>
          </ExternalLink>
        </p>
      </section>
      <section className="salvek-about-dedication">
        <h2>{t.dedicationTitle}</h2>
        {t.dedication.map((line) => (
          <p key={line}>{line}</p>
        ))}
      </section>
      <section>
        <h2>{t.thanksTitle}</h2>
        <p>
          {t.thanksLead}
          <ExternalLink address={aboutLinks.makerSite} label={t.makerLabel}>
            {aboutPeople.maker.name}
          </ExternalLink>
          {t.thanksTail}
        </p>
      </section>
      <button type="button" className="salvek-about-tour" onClick={onTour}>
        {t.tour}
      </button>
      <details className="salvek-about-sources">
        <summary>{t.sourcesTitle}</summary>
        <p>
          {t.windowsLead}
          <ExternalLink address={aboutLinks.windowsProject} label={t.windowsLabel}>
            <bdi>{aboutPeople.windowsProject.name}</bdi>
          </ExternalLink>
          {t.windowsTail}
        </p>
        <p>
          {t.macLead}
          <ExternalLink address={aboutLinks.macProject} label={t.macLabel}>
            <bdi>{aboutPeople.macProject.name}</bdi>
          </ExternalLink>
          {t.macTail}
        </p>
        <p>{t.libraries}</p>
        <details>
          <summary>{t.windowsLicenceTitle}</summary>
          <pre dir="ltr">{primaryCreditLicence}</pre>
        </details>
        <details>
          <summary>{t.macLicenceTitle}</summary>
          <pre dir="ltr">{secondaryCreditLicence}</pre>
        </details>
      </details>
    </ModalDialog>,
    document.body,
  );
}
