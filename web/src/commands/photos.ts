// The photo library of the signed-in device, in the personal space (`shared`
// false or left out) or the shared space. Every command but the thumbnail and
// the download URL answers the device's envelope.
import type { CommandEntry, DsmReply } from './dsm';

/** One photo or video as a listing gives it; the view's reader checks each member. */
export interface PhotoElement {
  id?: number;
  filename?: string;
  filesize?: number;
  time?: number;
  type?: string;
  folder_id?: number;
  rating?: number;
  additional?: Record<string, unknown>;
}

export interface PhotoAlbumElement {
  id?: number;
  name?: string;
  item_count?: number;
  additional?: Record<string, unknown>;
}

export interface PhotoList<Element> {
  list?: Element[];
  count?: number;
  total?: number;
}

interface Paging {
  offset?: number;
  limit?: number;
  shared?: boolean;
}

export interface PhotoItemsRequest {
  ids: number[];
  shared?: boolean;
}

export interface PhotoThumbnailRequest {
  id: number;
  cache_key: string;
  size?: string;
  shared?: boolean;
}

export interface PhotoShare {
  url?: string;
  link?: string;
  passphrase?: string;
}

export interface PhotoCommands {
  photo_list: CommandEntry<{ request: Paging & { album_id?: number | null } }, DsmReply<PhotoList<PhotoElement>>>;
  photo_count: CommandEntry<{ shared?: boolean }, DsmReply<{ count?: number }>>;
  photo_search: CommandEntry<{ request: Paging & { keyword: string } }, DsmReply<PhotoList<PhotoElement>>>;
  photo_list_albums: CommandEntry<{ request: Paging }, DsmReply<PhotoList<PhotoAlbumElement>>>;
  photo_create_album: CommandEntry<{ name: string }, DsmReply<{ album?: PhotoAlbumElement }>>;
  photo_rename_album: CommandEntry<{ request: { id: number; name: string } }, DsmReply<unknown>>;
  photo_delete_album: CommandEntry<{ id: number }, DsmReply<unknown>>;
  photo_add_to_album: CommandEntry<{ request: { album_id: number; item_ids: number[] } }, DsmReply<unknown>>;
  photo_remove_from_album: CommandEntry<{ request: { album_id: number; item_ids: number[] } }, DsmReply<unknown>>;
  photo_delete_items: CommandEntry<{ request: PhotoItemsRequest }, DsmReply<unknown>>;
  photo_get_info: CommandEntry<{ request: PhotoItemsRequest }, DsmReply<PhotoList<PhotoElement>>>;
  photo_set_rating: CommandEntry<{ request: { id: number; rating: number; shared?: boolean } }, DsmReply<unknown>>;
  photo_share_link: CommandEntry<{ request: PhotoItemsRequest }, DsmReply<PhotoShare>>;
  /** "data:{type};base64,{data}". */
  photo_get_thumbnail: CommandEntry<{ request: PhotoThumbnailRequest }, string>;
  /** The download URL; it carries the session id, so it never leaves the app (downloads go through photo_download). */
  photo_download_url: CommandEntry<{ request: PhotoItemsRequest }, string>;
}
