// A link of the About dialog. In the application it is a button that asks the host to open the address
// (once at a time) and shows the address to copy when that fails; in a plain browser an ordinary link.
import { ExternalLink as ExternalLinkIcon } from 'lucide-react';
import { useRef, useState, type ReactNode } from 'react';
import { isDesktopApp } from '../../frame/bridge';
import { loadOpenerModule } from '../../frame/loaders';
import { aboutTexts } from './content';

export interface ExternalLinkProps {
  address: string;
  label: string;
  children: ReactNode;
  iconOnly?: boolean;
}

export default function ExternalLink({ address, label, children, iconOnly = false }: ExternalLinkProps) {
  const pending = useRef(false);
  const [failed, setFailed] = useState(false);
  const content = (
    <>
      {children}
      {iconOnly ? null : <ExternalLinkIcon size={12} aria-hidden="true" />}
    </>
  );

  if (!isDesktopApp()) {
    return (
      <a
        href={address}
        target="_blank"
        rel="noopener noreferrer"
        className={iconOnly ? 'salvek-about-link salvek-social-icon' : 'salvek-about-link'}
        aria-label={label}
        title={label}
      >
        {content}
      </a>
    );
  }

  const open = () => {
    if (pending.current) return;
    pending.current = true;
    loadOpenerModule()
      .then((opener) => opener.openExternal(address))
      .then(
        () => setFailed(false),
        () => setFailed(true),
      )
      .finally(() => {
        pending.current = false;
      });
  };

  return (
    <>
      <button
        type="button"
        className={iconOnly ? 'salvek-about-link salvek-social-icon' : 'salvek-about-link'}
        aria-label={label}
        title={label}
        data-external-url={address}
        onClick={open}
      >
        {content}
      </button>
      {failed ? (
        <span role="status" className="salvek-about-link-failed">
          {aboutTexts.openFailed}
          <bdi dir="ltr">{address}</bdi>
        </span>
      ) : null}
    </>
  );
}
